# Shared by the LV2 host tests (sourced, not run): skipping, the work folder,
# the checks and their tally, the example voice as float WAV and the factory
# presets as the bundle's Turtle states them.
#
# The sourcing script sets: lv2_dir (the folder holding Ondrel.lv2), render
# (ondrel-render), check (ondrel-daw-check), uri (the stereo plug-in's URI).

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
bundle="$lv2_dir/Ondrel.lv2"
uri_mono="$uri#mono"

# A host that is not installed skips the test (exit 77), except in CI, where
# scripts/setup --daw installs every one of them.
need() { # PACKAGE COMMAND...
    local package=$1 c
    shift
    for c in "$@"; do
        command -v "$c" > /dev/null && continue
        if [ "${CI:-}" = "true" ]; then
            echo "FAIL: $c not found; CI installs $package with scripts/setup --daw"
            exit 1
        fi
        echo "SKIP: $c is not installed here ($package; scripts/setup --daw installs it)"
        exit 77
    done
}

[ -f "$bundle/manifest.ttl" ] || { echo "FAIL: no LV2 bundle at $bundle"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ondrel-lv2host.XXXXXX")
[ -n "${LV2HOST_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
[ -z "${LV2HOST_KEEP:-}" ] || echo "work: $work"
started=$SECONDS

# Hosts read only this bundle, and keep their settings in the work folder.
export LV2_PATH="$lv2_dir"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"

failures=0 passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# One check: its figures are printed, a failed one counted.
ck() { # LABEL COMMAND...
    local label=$1 out
    shift
    if out=$("$@" 2>&1); then echo "  $label: $out"; passes=$((passes + 1)); else echo "  $label: $out"; fail "$label"; fi
}
# The end of every test: the tally, and the exit status.
finish() { # NAME
    echo "$1: $((SECONDS - started)) s; $passes checks passed, $failures failed"
    [ "$failures" -eq 0 ]
    exit
}

# A host's output against the renderer's, over the host's length (the
# renderer adds the reverb's tail), every channel; first the host's output
# must have the input's length and carry a signal, and the channel counts agree.
same_audio() { # HOST_OUT REFERENCE TOLERANCE INPUT
    local a b frames
    a=$("$check" info "$1" | cut -d' ' -f1) && b=$("$check" info "$2" | cut -d' ' -f1) \
        && frames=$("$check" info "$4" | cut -d' ' -f3) || return 1
    [ "$a" = "$b" ] || { echo "the host wrote $a channels, the renderer $b"; return 1; }
    "$check" compare "$1" "$2" 0 "$3" "$frames"
}
# A setting must reach the audio: the output is far from the plug-in's defaults.
differs() { # HOST_OUT DEFAULTS_RENDER
    local frames rc
    frames=$("$check" info "$1" | cut -d' ' -f3) || return 1
    "$check" compare "$1" "$2" 0 1e-3 "$frames" > "$work/differs.txt"
    rc=$?
    if [ $rc -eq 0 ]; then
        echo "equals the defaults' render: the setting did not reach the audio ($(cat "$work/differs.txt"))"
        return 1
    elif [ $rc -ne 1 ]; then
        echo "cannot compare: $(cat "$work/differs.txt")"
        return 1
    fi
    echo "differs from the defaults' render ($(cut -d' ' -f1-3 "$work/differs.txt"))"
}

# The example voice as float WAV, stereo and mono (its left channel).
voice_files() {
    sox "$root/examples/voice.wav" -e floating-point -b 32 "$work/stereo.wav"
    sox "$root/examples/voice.wav" -e floating-point -b 32 "$work/mono.wav" remix 1
}

# The renderer's reference of a file: float, from the file's start, in the
# renderer's default blocks.
reference() { # IN OUT [ondrel-render options...]
    local in=$1 out=$2
    shift 2
    "$render" --quiet --bits 32 "$@" "$in" "$out"
}

# A factory preset as the bundle states it: "symbol value" lines, read from
# every Turtle file of the bundle with sordi (blank node names made unique per
# file; a label shared by the stereo and mono presets gives its values once).
preset_values() { # LABEL
    local f i=0
    for f in "$bundle"/*.ttl; do
        i=$((i + 1))
        sordi -o ntriples "$f" 2> /dev/null | sed "s/_:/_:f${i}x/g"
    done | awk -v label="$1" '
        function lit(s) { sub(/^"/, "", s); sub(/"(\^\^<[^>]*>)?$/, "", s); return s }
        {
            obj = $3; for (i = 4; i < NF; ++i) obj = obj " " $i
            if ($2 == "<http://www.w3.org/2000/01/rdf-schema#label>" && lit(obj) == label) preset[$1] = 1
            else if ($2 == "<http://lv2plug.in/ns/lv2core#port>") { owner[$3] = $1; ports[++n] = $3 }
            else if ($2 == "<http://lv2plug.in/ns/lv2core#symbol>") sym[$1] = lit(obj)
            else if ($2 == "<http://lv2plug.in/ns/ext/presets#value>") val[$1] = lit(obj)
        }
        END {
            for (i = 1; i <= n; ++i) {
                p = ports[i]; s = sym[p]
                if (owner[p] in preset && p in val && !(s in done)) { done[s] = 1; print s, val[p] }
            }
        }'
}
