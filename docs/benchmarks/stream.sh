#!/bin/bash
# The export and the import side by side with what the same bytes cost at least, as whole
# processes: the export against parsing its document with `xmllint --noout` and writing the
# same table bytes with fsync; the import against reading the exchange folder's tables and
# writing the same result bytes with fsync. Each pair runs five times, one after the other; the
# medians, the ratio of each pair's median and the peak memory (/usr/bin/time -v's "Maximum
# resident set size") are printed for every scale, then a document whose ASIGT would pass 2 GiB.
#
# Usage: docs/benchmarks/stream.sh [BUILD_DIR [WORK_DIR [SCALE...]]]
#        (defaults: build, /tmp/stream-bench, scales 1 and 4)
# Needs the targets DuzezErozaraDiruzidu-cli, bench_export and horavia-standin, and xmllint
# (libxml2-utils). The stand-in solves each scale once (about 1.5 minutes at scale 1).
set -eu

build=${1:-build}
work=${2:-/tmp/stream-bench}
shift $(( $# < 2 ? $# : 2 ))
scales=${*:-1 4}
runs=5
cli=$build/bin/DuzezErozaraDiruzidu-cli
stats=$work/time.txt
mkdir -p "$work"

# Runs the command quietly; prints its wall time in seconds and its peak memory in KB.
measure() {
    /usr/bin/time -f "%e %M" -o "$stats" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$stats"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Copies every file of $1 into the empty folder $2, each flushed to disk before dd returns.
write_same_bytes() {
    for f in "$1"/*; do dd if="$f" of="$2/$(basename "$f")" bs=1M conv=fsync status=none; done
}
export -f write_same_bytes

echo "Date: $(date '+%Y-%m-%d %H:%M %Z')"
echo "Machine: $(uname -srm), $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "Build: $build ($(grep -m 1 CMAKE_BUILD_TYPE "$build/CMakeCache.txt" | cut -d= -f2)); $runs paired runs each"
echo

for scale in $scales; do
    dir=$work/scale-$scale
    rm -rf "$dir"
    "$build/bin/bench_export" --document "$dir" "$scale"
    doc=$dir/district-$scale.xml
    records=$(grep -o '<grupo_datos><dato>' "$doc" | wc -l)
    docMB=$(awk -v b="$(stat -c %s "$doc")" 'BEGIN { printf "%.1f", b / 1e6 }')

    : > "$work/export.txt"
    for _ in $(seq $runs); do
        rm -rf "$dir/KTEMP" "$dir/copy" && mkdir "$dir/KTEMP" "$dir/copy"
        read -r wall peak < <(measure "$cli" exportar "$doc" --marco ORD --marco INT \
                                      --intercambio "$dir/KTEMP" --nivelex "$dir/NIVELEX.DBF")
        read -r floor _ < <(measure bash -c "xmllint --noout '$doc' && write_same_bytes '$dir/KTEMP' '$dir/copy'")
        echo "$wall $peak $floor" >> "$work/export.txt"
    done
    tablesMB=$(du -sb "$dir/KTEMP" | awk '{ printf "%.1f", $1 / 1e6 }')

    # The stand-in solves the exported tables once; every import reads the same folder.
    "$build/bin/horavia-standin" "$dir/KTEMP" >/dev/null
    solucMB=$(awk -v b="$(stat -c %s "$dir/KTEMP/SOLUC.DBF")" 'BEGIN { printf "%.1f", b / 1e6 }')
    result=$dir/ZuzezivedOvivizudistrict-$scale.xml
    : > "$work/import.txt"
    for _ in $(seq $runs); do
        rm -rf "$result" "$dir/copy" && mkdir "$dir/copy"
        read -r wall peak < <(measure "$cli" importar "$doc" --intercambio "$dir/KTEMP")
        read -r floor _ < <(measure bash -c "cat '$dir'/KTEMP/*.DBF >/dev/null && \
                                             dd if='$result' of='$dir/copy/result.xml' bs=1M conv=fsync status=none")
        echo "$wall $peak $floor" >> "$work/import.txt"
    done
    resultMB=$(awk -v b="$(stat -c %s "$result")" 'BEGIN { printf "%.1f", b / 1e6 }')

    for run in export import; do
        f=$work/$run.txt
        wall=$(awk '{ print $1 }' "$f" | median)
        floor=$(awk '{ print $3 }' "$f" | median)
        ratio=$(awk '{ print $1 / $3 }' "$f" | median)
        peak=$(awk '{ print $2 }' "$f" | sort -g | tail -n 1)
        if [ "$run" = export ]; then
            what="document $docMB MB, $records records, tables $tablesMB MB"
        else
            what="SOLUC $solucMB MB, result $resultMB MB"
        fi
        printf "scale %-2s %-6s %6.2f s (%5.2f us/record) | floor %5.2f s | ratio %4.2f | peak %6.1f MiB | %s\n" \
            "$scale" "$run" "$wall" "$(awk -v w="$wall" -v r="$records" 'BEGIN { print w * 1e6 / r }')" \
            "$floor" "$ratio" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$what"
    done
done

# A few megabytes of document whose ASIGT would hold 30 million rows: refused before it is written.
oversized=$work/oversized.xml
"$build/bin/bench_export" --oversized "$oversized"
rm -rf "$work/KTEMP-oversized" && mkdir "$work/KTEMP-oversized"
nivelex=$(ls "$work"/scale-*/NIVELEX.DBF | head -n 1)
start=$(date +%s.%N)
"$cli" exportar "$oversized" --intercambio "$work/KTEMP-oversized" --nivelex "$nivelex" >/dev/null 2>"$work/oversized.err" &&
    echo "oversized ASIGT: the export finished, it should have been refused" ||
    printf "oversized ASIGT: refused in %.2f s, exchange folder %s: %s\n" \
        "$(echo "$(date +%s.%N) - $start" | bc)" \
        "$([ -z "$(ls -A "$work/KTEMP-oversized")" ] && echo "untouched" || echo "CHANGED")" \
        "$(cat "$work/oversized.err")"
