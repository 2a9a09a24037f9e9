#pragma once

// Makes standard output pass bytes through as they are. On Windows the C
// runtime writes a text-mode stream's "\n" as "\r\n", so output that carries
// its own CRLF line ends would end its lines in "\r\r\n". Elsewhere nothing
// changes.
void useRawStandardOutput();
