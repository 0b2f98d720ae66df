# Debian puts games in /usr/games: the program moves there before the package is built.
# Its data folder, ../share/brindlewick, is the same from either folder.
set(bw_usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
file(MAKE_DIRECTORY "${bw_usr}/games")
file(RENAME "${bw_usr}/bin/brindlewick" "${bw_usr}/games/brindlewick")
file(REMOVE_RECURSE "${bw_usr}/bin")  # empty now
