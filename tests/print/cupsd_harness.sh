# A print service of the test's own: a cupsd with its own configuration and
# spool in a fresh directory, listening on a socket there and on one loopback
# port, no browsing, and one cups-pdf queue writing into that directory.
# Sourced by the end-to-end print test and the print benchmark; they call
# cupsd_stop from their exit trap, so no cupsd outlives them. A signal ends
# the script through that trap too.
#
# Needs root: cupsd runs the cups-pdf backend as root only when it is root.

cupsd_dir=""
cupsd_pid=""
cupsd_queue=""
trap 'exit 130' INT
trap 'exit 143' TERM

# A loopback TCP port nobody listens on.
cupsd_free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts cupsd; afterwards CUPS_SERVER names its socket, for this shell and
# every program it starts. Clients read no lpoptions but the test's own.
cupsd_start() {
    cupsd_dir=$(mktemp -d -t quillo-cupsd.XXXXXX)
    chmod 755 "$cupsd_dir"
    mkdir -p "$cupsd_dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state,log,out,home}
    chmod 1777 "$cupsd_dir/spool/tmp"
    chmod 777 "$cupsd_dir/out"
    local port
    port=$(cupsd_free_port)
    cat > "$cupsd_dir/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
Listen $cupsd_dir/cups.sock
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel info
MaxLogSize 0
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow localhost
  </Limit>
</Policy>
CONF
    cat > "$cupsd_dir/etc/cups-files.conf" <<CONF
ServerRoot $cupsd_dir/etc
RequestRoot $cupsd_dir/spool
TempDir $cupsd_dir/spool/tmp
CacheDir $cupsd_dir/cache
StateDir $cupsd_dir/state
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $cupsd_dir/log/access_log
ErrorLog $cupsd_dir/log/error_log
PageLog $cupsd_dir/log/page_log
FileDevice No
SystemGroup root
CONF
    /usr/sbin/cupsd -f -c "$cupsd_dir/etc/cupsd.conf" -s "$cupsd_dir/etc/cups-files.conf" \
        < /dev/null > "$cupsd_dir/log/cupsd.out" 2>&1 &
    cupsd_pid=$!
    # Should the script itself be killed before its trap runs, this watch
    # ends cupsd and clears up after it all the same.
    (
        trap '' HUP
        while kill -0 "$$" 2>/dev/null; do sleep 1; done
        kill "$cupsd_pid" 2>/dev/null || exit 0
        [[ -f "$cupsd_dir/queue" ]] && rm -f "/etc/cups/cups-pdf-$(cat "$cupsd_dir/queue").conf"
        rm -rf "$cupsd_dir"
    ) < /dev/null > /dev/null 2>&1 &
    export CUPS_SERVER="$cupsd_dir/cups.sock"
    export HOME="$cupsd_dir/home"  # no lpoptions of the user's
    local i
    for i in $(seq 100); do
        lpstat -r 2>/dev/null | grep -q 'is running' && return 0
        kill -0 "$cupsd_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "cupsd did not start:" >&2
    cat "$cupsd_dir/log/cupsd.out" "$cupsd_dir/log/error_log" >&2 2>/dev/null
    return 1
}

# Adds the cups-pdf queue $1 (not the default). Its own cups-pdf
# configuration puts the PDF into $cupsd_dir/out; the queue's options (which
# cups-pdf takes before its configuration) name the file after the job's
# name alone, and it renders through pdftocairo so the text stays text.
cupsd_add_pdf_queue() {
    cupsd_queue=$1
    echo "$cupsd_queue" > "$cupsd_dir/queue"
    cat > "/etc/cups/cups-pdf-$cupsd_queue.conf" <<CONF
Out $cupsd_dir/out
AnonDirName $cupsd_dir/out
Log $cupsd_dir/log
LogType 3
TitlePref 1
Label 0
Grp root
CONF
    lpadmin -p "$cupsd_queue" -E -v "cups-pdf:/$cupsd_queue" -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
        -o pdftops-renderer-default=pdftocairo -o printer-is-shared=false -o TitlePref=1 -o Label=0
}

# Waits up to a minute for the queue's jobs to be done: none left pending.
cupsd_wait_idle() {
    local i
    for i in $(seq 600); do
        [[ -z "$(lpstat -o "$cupsd_queue" 2>/dev/null)" ]] && return 0
        sleep 0.1
    done
    echo "jobs still pending:" >&2
    lpstat -o >&2
    return 1
}

cupsd_stop() {
    if [[ -n "$cupsd_pid" ]]; then
        kill "$cupsd_pid" 2>/dev/null || true
        wait "$cupsd_pid" 2>/dev/null || true
        cupsd_pid=""
    fi
    [[ -n "$cupsd_queue" ]] && rm -f "/etc/cups/cups-pdf-$cupsd_queue.conf"
    [[ -n "$cupsd_dir" && -z "${QUILLO_KEEP_CUPSD_DIR:-}" ]] && rm -rf "$cupsd_dir"
    return 0
}
