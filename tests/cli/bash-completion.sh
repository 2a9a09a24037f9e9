#!/usr/bin/env bash
# The bash completion of locator-cli against the program itself: every
# command and every option of every command that the program's help names is
# offered, nothing else, and the values of options are what they should be.
# Usage: bash-completion.sh LOCATOR-CLI COMPLETION-SCRIPT
set -uo pipefail
cli=$(realpath "$1")
# With the bash-completion package's helpers where it is installed, as a user has them.
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    source /usr/share/bash-completion/bash_completion
fi
source "$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" && touch line.sqlite other.txt net.json

# The words offered for a command line whose last word is being typed.
offered()
{
    COMP_WORDS=("$cli" "$@") COMP_CWORD=$#
    COMP_LINE="$cli $*" COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _locator_cli
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}" | sort -u | tr '\n' ' '; fi
}

failures=0 checks=0
expect()
{
    local what=$1 got=$2 wanted=$3
    checks=$((checks + 1))
    if [[ "$got" != "$wanted" ]]; then
        echo "FAIL: $what: offered [$got], wanted [$wanted]"
        failures=$((failures + 1))
    fi
}

commands=$("$cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')
expect "commands" "$(offered '')" "$(printf '%s\n' $commands help | sort -u | tr '\n' ' ')"
expect "help topics" "$(offered help '')" "$(printf '%s\n' $commands exit-codes | sort -u | tr '\n' ' ')"
expect "options before the command" "$(offered --)" "--help --verbose --version "
expect "a command after --verbose" "$(offered --verbose led)" "ledger "
for command in $commands; do
    wanted=$("$cli" help "$command" | sed -n '/^Options:/,/^$/p' | grep -o -- '--[a-z][a-z-]*' \
        | grep -vx -- '--help-all' | sort -u | tr '\n' ' ')
    expect "options of $command" "$(offered "$command" --)" "$wanted"
done
expect "ledger's actions" "$(offered ledger '')" "export report summary "
expect "ledger's actions after an option" "$(offered ledger --ledger line.sqlite s)" "summary "
expect "nothing after the action" "$(offered ledger summary '')" ""
expect "ledger's report options" "$(offered ledger report --h)" "--help --html "
expect "--ledger takes SQLite files" "$(offered produce --ledger '')" "line.sqlite "
expect "--from takes JSON or -" "$(offered encode --from '')" "- net.json "
expect "the removed --log is gone" "$(offered produce --lo)" ""

echo "$((checks - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
