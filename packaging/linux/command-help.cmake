# Writes a help2man include file with the usage and options of every
# locator-cli command, taken from 'locator-cli help COMMAND', their examples,
# and the exit statuses from 'locator-cli help exit-codes', so that the man
# page lists what the program's own help lists and nothing else.
# Usage: cmake -DCLI=<locator-cli> -DOUTPUT=<file> -P command-help.cmake

function(run_cli out)
  execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${CLI} ${ARGN} failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text between a heading line and the next empty line.
function(block_after heading text out)
  string(FIND "${text}" "${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "no '${heading}' in the help of ${CLI}")
  endif()
  string(LENGTH "${heading}\n" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

run_cli(help --help)
block_after("Commands:" "${help}" command_lines)
string(REGEX MATCHALL "(^|\n)  [a-z][a-z-]*" commands "${command_lines}")

# Plain text inside roff: escape backslashes and lines that start with a
# control character.
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(page "[COMMAND OPTIONS]\n")
set(examples "")
foreach(entry ${commands})
  string(STRIP "${entry}" command)
  run_cli(text help ${command})
  # The exit statuses are the same for every command; the page has them once.
  string(FIND "${text}" "\nExit status:" end)
  string(SUBSTRING "${text}" 0 ${end} text)
  # The examples of every command go together under EXAMPLES.
  string(FIND "${text}" "\nExamples:\n" examples_at)
  if(NOT examples_at EQUAL -1)
    string(SUBSTRING "${text}" ${examples_at} -1 command_examples)
    string(SUBSTRING "${text}" 0 ${examples_at} text)
    string(REPLACE "\nExamples:\n" "" command_examples "${command_examples}")
    string(REGEX REPLACE "(^|\n)  " "\\1" command_examples "${command_examples}")
    string(STRIP "${command_examples}" command_examples)
    string(APPEND examples "${command_examples}\n")
  endif()
  string(STRIP "${text}" text)
  roff_escape("${text}" text)
  # Paragraphs are filled; the option table keeps its columns.
  string(FIND "${text}" "\nOptions:\n" options_at)
  if(options_at EQUAL -1)
    message(FATAL_ERROR "no 'Options:' in the help of ${CLI} ${command}")
  endif()
  string(SUBSTRING "${text}" 0 ${options_at} paragraphs)
  string(SUBSTRING "${text}" ${options_at} -1 options)
  string(STRIP "${paragraphs}" paragraphs)
  string(REPLACE "\n\n" "\n.PP\n" paragraphs "${paragraphs}")
  string(REPLACE "\nOptions:\n" "\n.PP\nOptions:\n.nf\n" options "${options}")
  string(APPEND page ".SS \"${command}\"\n${paragraphs}${options}\n.fi\n")
endforeach()

roff_escape("${examples}" examples)
string(APPEND page "\n[EXAMPLES]\n.nf\n${examples}.fi\n")

# One tagged paragraph per status.
run_cli(codes help exit-codes)
string(REGEX REPLACE "^Exit status:\n" "" codes "${codes}")
roff_escape("${codes}" codes)
string(REGEX REPLACE " *([0-9]+)  ([^\n]*)\n" ".TP\n.B \\1\n\\2\n" codes "${codes}")
string(APPEND page "\n[EXIT STATUS]\n${codes}")
file(WRITE ${OUTPUT} "${page}")
