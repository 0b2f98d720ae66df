# cmake -DFROM=... -DTO=... -P crlf.cmake: a copy of a text file with Windows' line ends, as
# Notepad before Windows 10 needs them.
file(READ "${FROM}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${TO}" "${text}")
