#!/usr/bin/env bash
# What a user without access to the receiver sees: in a private mount namespace a fake receiver
# (its sysfs identity and report descriptor on a made-up /sys, a root-only node /dev/hidraw7 on a
# /dev of its own) is listed and applied to by TALVARONCTL as the user "nobody". Listing needs no
# access; apply must fail with exit status 3 and name the udev rule and the commands that reload it.
#
#   tests/deb/check-access-message.sh TALVARONCTL VENDOR PRODUCT     (ids as four hex digits)
set -uo pipefail

if [[ "${1:-}" == "--inside" ]]; then
  set -e
  ctl="$2" vid="$3" pid="$4"
  mount -t tmpfs -o mode=1777 none /tmp  # the namespace's own folders go here, and go with it
  old_dev="$(mktemp -d)"
  mount --rbind /dev "$old_dev"
  mount -t tmpfs -o mode=755 none /dev
  for n in null zero urandom random; do touch "/dev/$n"; mount --bind "$old_dev/$n" "/dev/$n"; done
  mount -t tmpfs -o mode=755 none /sys
  node=/sys/class/hidraw/hidraw7/device
  mkdir -p "$node"
  printf 'HID_ID=0003:0000%s:0000%s\nHID_NAME=Talvaron Receiver\n' "$vid" "$pid" >"$node/uevent"
  # A mouse collection, then the receiver's vendor collection (page and usage F1F2) with input
  # report 5 of 5 bytes and output report 5 of 6 bytes.
  printf '%b' '\x05\x01\x09\x02\xA1\x01\x85\x01\x05\x09\x19\x01\x29\x05\x15\x00\x25\x01\x95\x05\x75\x01\x81\x02' \
              '\x95\x01\x75\x03\x81\x01\x05\x01\x09\x30\x09\x31\x16\x01\x80\x26\xFF\x7F\x75\x10\x95\x02\x81\x06\xC0' \
              '\x06\xF2\xF1\x0A\xF2\xF1\xA1\x01\x85\x05\x09\x01\x15\x00\x26\xFF\x00\x75\x08\x95\x05\x81\x02' \
              '\x09\x02\x95\x06\x91\x02\xC0' >"$node/report_descriptor"
  install -m 600 /dev/null /dev/hidraw7 2>/dev/null || { : >/dev/hidraw7; chmod 600 /dev/hidraw7; }
  dir="$(mktemp -d)"; chmod 755 "$dir"
  "$ctl" profile new "$dir/p.pro" >/dev/null; chmod 644 "$dir/p.pro"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
  echo "== list"
  as_nobody "$ctl" list 2>&1 && echo "status 0" || echo "status $?"
  echo "== apply"
  as_nobody "$ctl" apply "$dir/p.pro" 2>&1 && echo "status 0" || echo "status $?"
  exit 0
fi

ctl="$1" vid="$2" pid="$3"
out="$(unshare -m --propagation private "$0" --inside "$ctl" "$vid" "$pid" 2>&1)"
failed=0
listed="$(sed -n '/^== list$/,/^== apply$/p' <<<"$out")"
applied="$(sed -n '/^== apply$/,$p' <<<"$out")"
if grep -q "$vid:$pid" <<<"$listed" && grep -qx 'status 0' <<<"$listed"; then
  echo "ok: talvaronctl list shows the receiver without access to it: $(sed -n 2p <<<"$listed")"
else
  printf '%s\n' "$out"; echo "FAIL: talvaronctl list as a user without access"; failed=1
fi
if grep -qx 'status 3' <<<"$applied" && grep -q '/usr/lib/udev/rules.d/70-talvaron.rules' <<<"$applied" &&
   grep -q 'udevadm control --reload' <<<"$applied" && grep -q 'udevadm trigger --subsystem-match=hidraw' <<<"$applied"; then
  echo "ok: talvaronctl apply without access names the rule: $(sed -n 2p <<<"$applied")"
else
  printf '%s\n' "$out"; echo "FAIL: talvaronctl apply without access must exit 3 naming the udev rule and how to reload it"; failed=1
fi
exit $failed
