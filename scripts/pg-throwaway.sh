#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for tests: initdb into a temporary folder, listening only
# on 127.0.0.1 on a free port, its unix socket inside that folder.
#
#   scripts/pg-throwaway.sh start STATE_DIR   start a cluster; STATE_DIR/url holds its URL
#   scripts/pg-throwaway.sh stop STATE_DIR    stop it and delete its files
#   scripts/pg-throwaway.sh run CMD...        start one, run CMD with BLOOM_PG_URL set, stop it
#
# PostgreSQL refuses to run as root: then the cluster runs as the unprivileged "nobody".
# Authentication is "trust" on loopback only; the cluster holds nothing but test data.
set -euo pipefail

find_bin() {
    if [ -n "${PG_BIN:-}" ]; then echo "$PG_BIN"; return; fi
    if command -v initdb >/dev/null 2>&1; then dirname "$(readlink -f "$(command -v initdb)")"; return; fi
    local best=""
    for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && best="$d"; done
    [ -n "$best" ] || { echo "pg-throwaway: PostgreSQL server binaries not found (set PG_BIN)" >&2; exit 1; }
    echo "$best"
}

# A port free at the time of asking (the start is retried should another process take it).
free_port() {
    if command -v python3 >/dev/null 2>&1; then
        python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
    else
        echo $((20000 + RANDOM % 40000))
    fi
}

as_root() { [ "$(id -u)" -eq 0 ]; }

# Runs a PostgreSQL program as the cluster's owner, from a folder that owner may enter.
as_owner() {
    if as_root; then
        (cd / && runuser -u nobody -- "$@")
    else
        "$@"
    fi
}

# Where the cluster's folder goes: TMPDIR, unless the unprivileged owner cannot reach it.
temp_parent() {
    local parent="${TMPDIR:-/tmp}"
    if as_root && ! runuser -u nobody -- test -w "$parent" -a -x "$parent"; then parent=/tmp; fi
    echo "$parent"
}

start() {
    local state="$1" bin port data
    bin=$(find_bin)
    mkdir -p "$state"
    state=$(cd "$state" && pwd)
    if [ -f "$state/url" ]; then stop "$state"; fi
    data=$(mktemp -d "$(temp_parent)/bloom-pg.XXXXXX")
    if as_root; then chown nobody "$data"; fi
    echo "$data" >"$state/data"
    as_owner "$bin/initdb" -D "$data/db" -U bloom --auth=trust --no-sync -E UTF8 >"$data/initdb.log" 2>&1 ||
        { cat "$data/initdb.log" >&2; exit 1; }
    for attempt in 1 2 3 4 5; do
        port=$(free_port)
        if as_owner "$bin/pg_ctl" -D "$data/db" -l "$data/server.log" -w -t 30 start \
            -o "-c listen_addresses=127.0.0.1 -p $port -k $data -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
            >/dev/null; then
            echo "$bin" >"$state/bin"
            as_owner "$bin/createdb" -h 127.0.0.1 -p "$port" -U bloom bloom || { stop "$state"; exit 1; }
            echo "postgresql://bloom@127.0.0.1:$port/bloom" >"$state/url"
            cat "$state/url"
            return 0
        fi
        echo "pg-throwaway: start on port $port failed (attempt $attempt)" >&2
    done
    cat "$data/server.log" >&2
    exit 1
}

stop() {
    local state="$1" data bin
    [ -f "$state/data" ] || return 0
    data=$(cat "$state/data")
    bin=$(cat "$state/bin" 2>/dev/null || find_bin)
    if [ -d "$data/db" ]; then
        as_owner "$bin/pg_ctl" -D "$data/db" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$data"
    rm -f "$state/data" "$state/url" "$state/bin"
}

case "${1:-}" in
start) start "${2:?state folder}" ;;
stop) stop "${2:?state folder}" ;;
run)
    shift
    state=$(mktemp -d)
    trap 'stop "$state"; rm -rf "$state"' EXIT
    BLOOM_PG_URL=$(start "$state") "$@"
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR | run CMD..." >&2
    exit 2
    ;;
esac
