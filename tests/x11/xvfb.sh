# shellcheck shell=bash
# Sourced by the tests and the benchmarks that run an X server of their own:
# Xvfb started on a free display number, and ended so that it leaves neither
# its socket nor its lock file behind.
#
# QUILLO_TEST_DISPLAYS=LO-HI (e.g. 200-299) limits the numbers to that range,
# the first free one taken; unset, the server picks the first free number
# itself (-displayfd).

declare -gA xvfb_number_of=()  # pid -> display number, for each server started
declare -ga xvfb_started=()    # their pids, in the order started
xvfb_error=                    # why the last xvfb_start failed

# Starts Xvfb with ARGS (the screen, -nolisten tcp, ...), its messages
# appended to LOG; sets the variable named VAR to its name (":N") and
# xvfb_pid to its pid once it accepts clients. Returns 1, with the reason in
# $xvfb_error, when no server came up. Not to be called in a subshell: the
# server is this shell's child.
xvfb_start() {  # VAR LOG ARGS...
    local -n xvfb_out=$1
    local log=$2
    shift 2
    xvfb_error=
    local range=${QUILLO_TEST_DISPLAYS:-}
    if [[ -z $range ]]; then
        xvfb_try "" "$log" "$@" && { xvfb_out=:$xvfb_tried; return 0; }
        [[ -n $xvfb_error ]] || xvfb_error="Xvfb did not start: $(tail -n 3 "$log" 2>/dev/null)"
        return 1
    fi
    local n lo hi
    [[ $range =~ ^([0-9]+)-([0-9]+)$ ]] && lo=$((10#${BASH_REMATCH[1]})) hi=$((10#${BASH_REMATCH[2]}))
    if [[ -z ${lo:-} ]] || ((lo > hi)); then
        xvfb_error="QUILLO_TEST_DISPLAYS is '$range', not LO-HI (e.g. 200-299)"
        return 1
    fi
    for ((n = lo; n <= hi; n++)); do
        # A number another server holds: that one refuses it and ends.
        xvfb_try "$n" "$log" "$@" && { xvfb_out=:$n; return 0; }
        [[ -n $xvfb_error ]] && return 1
    done
    xvfb_error="no free display in QUILLO_TEST_DISPLAYS=$range"
    return 1
}

# One server, on display NUMBER or (empty) on the first free one; sets
# xvfb_tried to the number it took. Returns 1 when it ended without taking
# one; sets xvfb_error as well when it neither ended nor came up.
xvfb_try() {  # NUMBER LOG ARGS...
    local number=$1 log=$2 fd_file pid _
    shift 2
    fd_file=$(mktemp "${TMPDIR:-/tmp}/quillo-displayfd.XXXXXX")
    Xvfb ${number:+":$number"} -displayfd 3 "$@" 3>"$fd_file" 2>>"$log" &
    pid=$!
    xvfb_tried=
    for _ in $(seq 200); do
        xvfb_tried=$(head -n1 "$fd_file" 2>/dev/null || true)
        [[ $xvfb_tried =~ ^[0-9]+$ ]] && break
        xvfb_tried=
        xvfb_runs "$pid" || break
        sleep 0.05
    done
    rm -f "$fd_file"
    if [[ -z $xvfb_tried ]]; then
        if xvfb_runs "$pid"; then
            xvfb_error="Xvfb${number:+ on :$number} gave no display number within 10 s"
            xvfb_number_of[$pid]=$number
            xvfb_stop "$pid"
        fi
        wait "$pid" 2>/dev/null || true
        return 1
    fi
    xvfb_number_of[$pid]=$xvfb_tried
    xvfb_started+=("$pid")
    xvfb_pid=$pid
}

# Ends the server with that pid: SIGTERM, then SIGKILL after 5 s, and waits
# for it. Whatever way it ended, a test's SIGKILL included, its socket and
# lock file go with it.
xvfb_stop() {  # PID
    local pid=$1 number=${xvfb_number_of[$1]:-} _ holder
    if xvfb_runs "$pid"; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do xvfb_runs "$pid" || break; sleep 0.05; done
        if xvfb_runs "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
    fi
    { wait "$pid"; } 2>/dev/null || true
    unset "xvfb_number_of[$pid]"
    [[ -n $number ]] || return 0
    # The places the X server keeps them, fixed when it is built. A server
    # started with -displayfd writes no lock file; its socket is left when it
    # is killed, and goes unless a server on that number listens again.
    local socket=/tmp/.X11-unix/X$number lock=/tmp/.X$number-lock
    holder=$(cat "$lock" 2>/dev/null || true)
    [[ ${holder//[[:space:]]/} == "$pid" ]] && rm -f "$lock"
    if [[ -S $socket ]] && ! grep -qE " @?$socket\$" /proc/net/unix; then
        rm -f "$socket"
    fi
    return 0
}

# The process runs (it is there and has not ended unwaited for).
xvfb_runs() {  # PID
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [[ -n $stat && ${stat:0:1} != Z ]]
}

# Ends every server started here that still runs, last started first.
xvfb_stop_all() {
    local i
    for ((i = ${#xvfb_started[@]} - 1; i >= 0; i--)); do
        if [[ -n ${xvfb_number_of[${xvfb_started[i]}]:-} ]]; then xvfb_stop "${xvfb_started[i]}"; fi
    done
    xvfb_started=()
}
