# Sourced by scripts/deps.sh and scripts/windows/deps.sh. Needs bash.
#
# install_missing [apt-get install options] -- package... : installs with
# apt-get those of the packages that are not installed yet, through sudo when
# not root; prints nothing and does nothing when all are there. Waits up to
# ten minutes for a package lock another apt or dpkg holds (an unattended
# upgrade on a fresh machine) instead of failing at once.
install_missing() {
  local options=() missing=() p sudo=
  while (($#)) && [ "$1" != -- ]; do
    options+=("$1")
    shift
  done
  if ! (($#)); then
    echo "install_missing: no -- before the packages" >&2
    return 2
  fi
  shift
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${options[@]}" \
    "${missing[@]}"
}
