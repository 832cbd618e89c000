# Sourced by the shell tests. check DESCRIPTION COMMAND... runs the command
# and reports it the way Qt Test reports a test function; checks_done ends the
# test with the count, failing when any check failed.
passes=0 failures=0
check() {
    if "${@:2}"; then
        echo "PASS   : $1"
        passes=$((passes + 1))
    else
        echo "FAIL!  : $1"
        failures=$((failures + 1))
    fi
}
checks_done() {
    echo "$passes passed, $failures failed"
    ((failures == 0))
}
