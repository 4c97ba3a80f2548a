#!/usr/bin/env bash
# Installs a build into a fresh prefix outside the build tree and builds and runs programs on it
# as a library user would: with the given compiler, and each program started in a plain user's
# environment (as_user: only HOME and the system PATH), so nothing inherited from this shell can
# point the loader at the libraries; every library and program has to find the ones below it
# through its own run path.
#
#   tests/install/check.sh BUILD_DIR [C++ COMPILER, default c++]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$1"
cxx="${2:-c++}"
as_user() { env -i HOME="$HOME" PATH=/usr/local/bin:/usr/bin:/bin "$@"; }
work="$(mktemp -d "${TMPDIR:-/tmp}/tesmora-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed into $prefix; consumers built with $cxx"

configure() {  # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$2" >/dev/null
}
fail() { echo "install check: $*" >&2; exit 1; }

configure tests/install "$work/consumer"
configure tests/install/qt "$work/qt-consumer"

# The programs run in a folder of their own: the examples write their files where they run.
run="$work/run"
mkdir -p "$run"
(
  cd "$run"
  for prog in pellaro_consumer korrib_consumer pemmick_consumer readme_pemmick; do
    as_user "$work/consumer/$prog" >/dev/null || fail "$prog failed"
  done
  as_user "$work/consumer/components_stream" >/dev/null || fail "components_stream failed"
  as_user "$work/consumer/nist_certify" "$OLDPWD/data/nist" "$OLDPWD/tests/data/nist_ceilings.csv" >/dev/null \
    || fail "nist_certify failed"
  for prog in chart_consumer tools_consumer macros; do
    as_user QT_QPA_PLATFORM=offscreen "$work/qt-consumer/$prog" >/dev/null || fail "$prog failed"
  done
  as_user QT_QPA_PLATFORM=offscreen "$work/qt-consumer/chart_gallery" gallery >/dev/null || fail "chart_gallery failed"
  as_user "$work/qt-consumer/console_chart" . >/dev/null \
    || fail "console_chart failed"
)

# The installed demo program starts (its usage line proves the loader found every library).
set +e
usage="$(as_user "$prefix/bin/velmora" --help 2>&1)"
set -e
[[ "$usage" == usage:* ]] || fail "installed velmora does not start: $usage"

# A build without CMake: the pkg-config files give the flags (the run path is the user's choice).
export PKG_CONFIG_PATH="$(dirname "$(find "$prefix" -name tesmora-pellaro.pc)")"
for lib in pellaro korrib pemmick; do
  # shellcheck disable=SC2046
  "$cxx" -o "$work/pc_$lib" "tests/install/${lib}_consumer.cpp" $(pkg-config --cflags --libs "tesmora-$lib") \
    -Wl,-rpath,"$(pkg-config --variable=libdir "tesmora-$lib")"
  (cd "$run" && as_user "$work/pc_$lib") || fail "pkg-config build of ${lib}_consumer failed"
done
pkg-config --exists tesmora-pellarotools || fail "tesmora-pellarotools.pc is not usable"

# Only the public interface is exported: every Tesmora::detail symbol a library exports is one an
# installed header declares, or one of the internals the libraries share: the error helper
# (RaisePrefixed, Guard.h), the instruction-set choice the statistics loops read (SimdChoice,
# detail/Dispatch.h) and the worker pool the random variates share their passes through
# (RunTasks, WorkerLimit, detail/Parallel.h).
for lib in "$prefix"/lib*/libPellaro.so "$prefix"/lib*/libKorrib.so "$prefix"/lib*/libPemmick.so \
           "$prefix"/lib*/libChartKit.so "$prefix"/lib*/libCharts.so "$prefix"/lib*/libPellaroTools.so; do
  nm -D --defined-only -C "$lib" | { grep -o 'Tesmora::detail::[A-Za-z_0-9:]*' || true; } | sort -u | while read -r sym; do
    name="${sym#Tesmora::detail::}"
    name="${name%%::*}"
    case "$name" in RaisePrefixed | SimdChoice | RunTasks | WorkerLimit) continue ;; esac
    grep -qw "$name" "$prefix"/include/tesmora/*.h || fail "$(basename "$lib") exports $sym, declared in no installed header"
  done
done

# The API reference, when the build made it (doxygen present).
if [ -f "$build/docs/html/index.html" ]; then
  [ -f "$prefix/share/doc/tesmora/index.html" ] || fail "the API reference is not installed in share/doc/tesmora"
fi
echo "install check ($cxx): ok"
