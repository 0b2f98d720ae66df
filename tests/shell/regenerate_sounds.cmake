# Runs the sound generator into OUT and compares each file with the committed one in REF.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${SOUNDGEN} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "soundgen failed: ${rc}")
endif()
foreach(name Start Shoot Enemy Miss Over)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name}.wav ${REF}/${name}.wav
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${name}.wav differs from what soundgen makes; run `ninja sounds`")
  endif()
endforeach()
