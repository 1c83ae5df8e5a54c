# What the install checks share; sourced by check-prefix, check-per-user,
# check-debian-package and check-hardening.

fail() { echo "FAIL: $*" >&2; exit 1; }

# The files (and links) under ROOT, relative to it, must be exactly those
# listed in EXPECTED (one a line, any order).
same_files() {
  local root=$1 expected=$2 found
  found=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
  diff -u <(LC_ALL=C sort "$expected") <(printf '%s\n' "$found") \
    || fail "the files under $root are not the expected tree (- expected, + found)"
}

# Each command in DIR (or on PATH when DIR is empty) answers --version with
# its name and the project's version.
same_versions() {
  local dir=$1 version=$2 command expected got
  while read -r command expected; do
    got=$("${dir:+$dir/}$command" --version) || fail "$command --version failed"
    [ "$got" = "$expected $version" ] || fail "$command --version says '$got', not '$expected $version'"
  done <<TABLE
ondrel Ondrel
ondrel-render ondrel-render
ondrel-snapshot ondrel-snapshot
TABLE
}

# The test host loads the given VST3 bundle and the LV2 from the given
# folder, checks that those binaries are the ones it really loaded, and that
# they sound exactly as the given renderer does.
hosted_checks() {
  local host=$1 vst3=$2 lv2_folder=$3 render=$4 report
  report=$(ONDREL_VST3_BUNDLE=$vst3 ONDREL_LV2_FOLDER=$lv2_folder ONDREL_RENDER_EXE=$render \
    "$host" --gtest_brief=1 \
      --gtest_filter='Formats/Hosted.LoadsTheBundleItWasPointedAt/*:Formats/Hosted.MatchesTheOfflineRenderer/*' 2>&1) \
    || { printf '%s\n' "$report" >&2; fail "the test host does not load or run $vst3 and the LV2 in $lv2_folder"; }
  # Two checks on each of the two formats, none of them filtered away.
  grep -q "PASSED  \] 4 tests" <<<"$report" || { printf '%s\n' "$report" >&2; fail "the test host ran other checks than the four asked for"; }
}

# Every relative link in the installed README (pictures, other documents)
# must lead to a file of the installed tree: a reader opens it where it lies.
links_resolve() {
  local readme=$1 dir link missing=""
  dir=$(dirname "$readme")
  while read -r link; do
    link=${link%%#*}
    [ -n "$link" ] || continue                       # an anchor in the same page
    [[ "$link" =~ ^[a-zA-Z][a-zA-Z0-9+.-]*: ]] && continue   # a web or mail address
    [ -f "$dir/$link" ] || missing+=" $link"
  done < <(grep -o '](\([^)]*\))' "$readme" | sed 's/^](\(.*\))$/\1/')
  [ -z "$missing" ] || fail "the installed README links to files that are not installed:$missing"
}
