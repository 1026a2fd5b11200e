#!/usr/bin/env bash
# The designer's view of the progression events.
#   scripts/analytics.sh [start]          starts a local analytics server with the events table
#                                         (data under build/analytics-server), prints its URL
#   scripts/analytics.sh report [PNG [N]] prints the funnel per level (levels 1 to N, default all)
#                                         and draws it as a chart (default
#                                         docs/figures/analytics-funnel.png)
#   scripts/analytics.sh stop             stops the server that start started
#   scripts/analytics.sh serve DIR PORT   runs a server in the foreground on 127.0.0.1:PORT with
#                                         its data in DIR (the tests use this)
# ANALYTICS_PORT (default 8123) and ANALYTICS_DIR (default build/analytics-server) override the
# defaults of start, report and stop.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
port="${ANALYTICS_PORT:-8123}"
dir="${ANALYTICS_DIR:-$root/build/analytics-server}"
server="$(command -v clickhouse-server || echo /usr/sbin/clickhouse-server)"

# A config of its own: only loopback, only HTTP (and the native port the server insists on), logs
# and data inside DIR, so a test's server shares nothing with any other.
write_config() {
  local d="$1" p="$2"
  mkdir -p "$d/data" "$d/tmp" "$d/user_files" "$d/format_schemas" "$d/log"
  cat >"$d/config.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <logger>
    <level>warning</level>
    <log>$d/log/server.log</log>
    <errorlog>$d/log/error.log</errorlog>
    <size>10M</size>
    <count>2</count>
  </logger>
  <listen_host>127.0.0.1</listen_host>
  <http_port>$p</http_port>
  <tcp_port>$((p + 1))</tcp_port>
  <path>$d/data/</path>
  <tmp_path>$d/tmp/</tmp_path>
  <user_files_path>$d/user_files/</user_files_path>
  <format_schema_path>$d/format_schemas/</format_schema_path>
  <users_config>$d/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <max_concurrent_queries>100</max_concurrent_queries>
  <mark_cache_size>268435456</mark_cache_size>
  <uncompressed_cache_size>268435456</uncompressed_cache_size>
  <timezone>UTC</timezone>
</yandex>
XML
  cat >"$d/users.xml" <<XML
<?xml version="1.0"?>
<yandex>
  <profiles><default><max_memory_usage>4000000000</max_memory_usage></default></profiles>
  <users>
    <default>
      <password></password>
      <networks><ip>127.0.0.1</ip></networks>
      <profile>default</profile>
      <quota>default</quota>
    </default>
  </users>
  <quotas><default><interval><duration>3600</duration><queries>0</queries><errors>0</errors>
    <result_rows>0</result_rows><read_rows>0</read_rows><execution_time>0</execution_time>
  </interval></default></quotas>
</yandex>
XML
}

query() {  # query SQL [URL]: runs SQL on the server over HTTP, prints the answer
  curl -sS --fail-with-body --data-binary "$1" "${2:-http://127.0.0.1:$port/}"
}

wait_ready() {
  for _ in $(seq 1 100); do
    if curl -s "http://127.0.0.1:$1/ping" 2>/dev/null | grep -q Ok; then return 0; fi
    sleep 0.1
  done
  return 1
}

load_schema() {
  # The file holds one statement (comments aside); the HTTP interface takes one per request.
  query "$(grep -v '^\s*--' "$root/analytics/schema.sql" | sed 's/--.*$//')" "http://127.0.0.1:$1/" >/dev/null
}

case "${1:-start}" in
  serve)
    d="$(mkdir -p "$2" && cd "$2" && pwd)"
    write_config "$d" "$3"
    exec "$server" --config-file="$d/config.xml"
    ;;
  start)
    if curl -s "http://127.0.0.1:$port/ping" 2>/dev/null | grep -q Ok; then
      load_schema "$port"
      echo "http://127.0.0.1:$port/"
      exit 0
    fi
    mkdir -p "$dir"
    write_config "$dir" "$port"
    nohup "$server" --config-file="$dir/config.xml" >"$dir/log/stdout.log" 2>&1 &
    echo $! >"$dir/server.pid"
    if ! wait_ready "$port"; then
      echo "analytics.sh: the server did not start; see $dir/log/" >&2
      exit 1
    fi
    load_schema "$port"
    echo "http://127.0.0.1:$port/"
    ;;
  stop)
    if [ -f "$dir/server.pid" ]; then
      kill "$(cat "$dir/server.pid")" 2>/dev/null || true
      rm -f "$dir/server.pid"
    fi
    ;;
  report)
    png="${2:-$root/docs/figures/analytics-funnel.png}"
    upto="${3:-1000000000}"
    case "$upto" in ''|*[!0-9]*) echo "analytics.sh report: N must be a whole number, not \"$upto\"" >&2; exit 2 ;; esac
    tsv="$(mktemp)"
    trap 'rm -f "$tsv"' EXIT
    # FINAL: a batch delivered twice counts once. Attempts per completion: starts over completes.
    query "
      SELECT toUInt32(replaceOne(level, 'Level ', '')) AS n,
             countIf(status = 'Start') AS starts,
             countIf(status = 'Complete') AS completes,
             countIf(status = 'Fail') AS fails,
             round(completes / greatest(starts, 1), 3) AS completion_rate,
             medianIf(score, status = 'Complete' AND isNotNull(score)) AS median_score,
             if(completes = 0, 0, round(starts / completes, 2)) AS attempts_per_completion
      FROM events FINAL
      WHERE match(level, '^Level [0-9]+\$')
      GROUP BY n HAVING n <= $upto ORDER BY n
      FORMAT TabSeparated" >"$tsv"
    printf '%-6s %7s %9s %6s %10s %12s %9s\n' level starts completes fails completion median_score attempts
    awk -F'\t' '{ printf "%-6s %7d %9d %6d %9.1f%% %12s %9.2f\n", $1, $2, $3, $4, 100*$5, $6, $7 }' "$tsv"
    if [ ! -s "$tsv" ]; then
      echo "analytics.sh: no events in the table yet" >&2
      exit 0
    fi
    gnuplot <<GP
set terminal pngcairo size 1200,700 font "DejaVu Sans,13"
set output "$png"
set title "Level funnel from the progression events ($(query "SELECT uniqExact(install_id) FROM events" | tr -d '\n') installs): completion rate and attempts per completion"
set xlabel "level"
set ylabel "completion rate (completes / starts, %)"
set y2label "attempts per completion (starts / completes)"
set yrange [0:105]
set y2range [0:*]
set ytics nomirror
set y2tics
set grid ytics
set key outside top center horizontal
set xrange [0:*]
set offsets 0.5, 0.5, 0, 0
set xtics 5
set style fill solid 0.6 noborder
set boxwidth 0.7
plot "$tsv" using 1:(100*\$5) with boxes lc rgb "#3b8fd9" title "completion rate", \
     "$tsv" using 1:7 axes x1y2 with linespoints lw 2 pt 7 lc rgb "#e0672a" title "attempts per completion"
GP
    echo "chart: $png"
    ;;
  *)
    echo "usage: scripts/analytics.sh [start|stop|report [PNG]|serve DIR PORT]" >&2
    exit 2
    ;;
esac
