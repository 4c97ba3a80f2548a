# Shared by the scripts: installs the Debian packages a step needs, only when missing.
# Usage: source scripts/deps.sh; need_packages pkg...
need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
                libopenblas-dev liblapacke-dev qt6-base-dev qt6-svg-dev fonts-dejavu-core
                fonts-noto-mono fontconfig python3 doxygen)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
PEER_PACKAGES=(python3 python3-numpy python3-scipy r-base-core)
# Reference-data scripts (high-precision values) beside the peers.
REFDATA_PACKAGES=(python3 python3-mpmath r-base-core)

# Debian's own python3, whatever comes first on PATH (numpy/scipy are installed for it).
DEBIAN_PYTHON=/usr/bin/python3
