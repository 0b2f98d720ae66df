# Assembles the static site: the page, the module, the pictures, the sounds, the documents
# and the icons, then the service worker, whose version is a digest of everything else so
# that any change makes browsers fetch the new site on their next visit.
# cmake -DSOURCE=<source tree> -DMODULE=<folder of brindlewick.js> -DLARGER=<pictures at 5x
#       to 8x> -DSITE=<out> -P make_site.cmake
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
# The launcher is painted from the page's own HTML, its texts printed by the program's code.
execute_process(COMMAND node ${MODULE}/launcher_html.js OUTPUT_VARIABLE LAUNCHER COMMAND_ERROR_IS_FATAL ANY)
configure_file(${SOURCE}/web/index.html ${SITE}/index.html @ONLY)
foreach(f brindlewick.css page.js manifest.webmanifest)
  file(COPY ${SOURCE}/web/${f} DESTINATION ${SITE})
endforeach()
file(COPY ${MODULE}/brindlewick.js ${MODULE}/brindlewick.wasm DESTINATION ${SITE})
file(COPY ${SOURCE}/assets/pictures ${SOURCE}/assets/shape DESTINATION ${SITE})
# Beyond 4x, the body, the buttons and the outline's coverage come drawn at 5x to 8x by the
# desktop build.
file(GLOB drawn RELATIVE ${SOURCE}/assets/pictures
  ${SOURCE}/assets/pictures/Im_Base@4x.jpg ${SOURCE}/assets/pictures/Puls_*@4x.jpg)
foreach(picture ${drawn})
  string(REPLACE "@4x.jpg" "" name ${picture})
  foreach(scale 5 6 7 8)
    set(larger ${LARGER}/${name}@${scale}x.jpg)
    if(NOT EXISTS ${larger})
      message(FATAL_ERROR "${larger} is missing: `make web` draws it")
    endif()
    file(COPY ${larger} DESTINATION ${SITE}/pictures)
  endforeach()
endforeach()
foreach(scale 5 6 7 8)
  set(larger ${LARGER}/Outline@${scale}x.png)
  if(NOT EXISTS ${larger})
    message(FATAL_ERROR "${larger} is missing: `make web` draws it")
  endif()
  file(COPY ${larger} DESTINATION ${SITE}/pictures)
endforeach()
file(GLOB icons ${SOURCE}/assets/icons/*.png ${SOURCE}/assets/icons/*.svg)
file(COPY ${icons} DESTINATION ${SITE}/icons)
file(COPY ${SOURCE}/data/SOUND ${SOURCE}/data/readme.txt ${SOURCE}/data/whatsnew.txt DESTINATION ${SITE})

# Opened as a file, a page may not fetch: the module and the window shape come as a
# script too (only a page opened from file:// loads it).
execute_process(COMMAND base64 -w0 ${SITE}/brindlewick.wasm OUTPUT_VARIABLE wasm64 COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND base64 -w0 ${SITE}/shape/Mask2.bin OUTPUT_VARIABLE shape64 COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${SITE}/brindlewick-file.js "self.bwFileData={wasm:\"${wasm64}\",shape:\"${shape64}\"};\n")

# What every visit needs, cached when the service worker installs; the pictures of the
# scale in use follow as the page loads them.
set(shell index.html brindlewick.css page.js brindlewick.js brindlewick.wasm manifest.webmanifest
    shape/Mask2.bin readme.txt whatsnew.txt SOUND/Start.wav SOUND/Shoot.wav SOUND/Enemy.wav
    SOUND/Miss.wav SOUND/Over.wav icons/brindlewick-32.png icons/brindlewick-256.png)
set(digests "")
file(GLOB_RECURSE everything RELATIVE ${SITE} ${SITE}/*)
list(SORT everything)
foreach(f ${everything})
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
list(TRANSFORM shell PREPEND "'./")
list(TRANSFORM shell APPEND "'")
list(JOIN shell ",\n  " SHELL_FILES)
set(VERSION ${version})
configure_file(${SOURCE}/web/sw.js ${SITE}/sw.js @ONLY)
