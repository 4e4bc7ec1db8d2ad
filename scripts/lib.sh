# What the project's scripts share. Source it, from bash:
#
#   . "$(dirname "$0")/lib.sh"          (a script in scripts/)
#   . "$(dirname "$0")/../scripts/lib.sh"  (elsewhere: .ci/, bench/)
#
# It sets dropshaft_root (the source tree) and defines the functions below;
# it changes no shell option and runs nothing else.

dropshaft_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# How many compile or test jobs run at once: $DROPSHAFT_JOBS, else every core.
dropshaft_jobs() { echo "${DROPSHAFT_JOBS:-$(nproc)}"; }

# ON when compiler warnings are errors: always on CI (CI=true), elsewhere
# when DROPSHAFT_WERROR=ON.
dropshaft_werror() {
  if [ "${CI:-}" = "true" ]; then echo ON; else echo "${DROPSHAFT_WERROR:-OFF}"; fi
}

# The CMake arguments that put ccache in front of the compilers, where it is
# installed: worktrees and branch switches then share compiled objects.
dropshaft_launcher_args() {
  if command -v ccache >/dev/null 2>&1; then
    echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
    echo -DCMAKE_C_COMPILER_LAUNCHER=ccache
  fi
}

# Configures build folder BUILD from CMake preset PRESET (CMakePresets.json),
# with the warning setting above, ccache, and any further CMake arguments.
#   dropshaft_configure PRESET BUILD [ARG...]
dropshaft_configure() {
  local preset=$1 build=$2
  shift 2
  local launcher
  mapfile -t launcher < <(dropshaft_launcher_args)
  cmake --preset "$preset" -S "$dropshaft_root" -B "$build" -DDROPSHAFT_WERROR="$(dropshaft_werror)" \
    "${launcher[@]}" "$@" >/dev/null
}

# Prints the Debian packages among the arguments that are not installed, one
# a line.
dropshaft_missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# True when this script can act as root: it is root, or sudo works without a
# password.
dropshaft_can_be_root() {
  [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; }
}

# Runs a command as root (directly, or through sudo). When that cannot be,
# says which command needs root and fails.
dropshaft_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif dropshaft_can_be_root; then
    sudo "$@"
  else
    echo "dropshaft: needs root (or sudo without a password) for: $*" >&2
    return 1
  fi
}
