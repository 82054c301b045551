#!/usr/bin/env bash
# Checks the receiver's udev rule with udev itself: `udevadm test` runs on fake hidraw devices in a
# private mount namespace (a made-up sysfs tree on /sys, only the rule under test in the rules
# folder, and /run and /dev of its own, so that nothing of the machine is read or changed) and
# must tag exactly the receiver's nodes "uaccess". The rule must not open the node to others
# (no MODE, GROUP or OWNER).
#
#   tests/deb/check-udev-rule.sh RULE-FILE VENDOR PRODUCT     (ids as four hex digits)
set -uo pipefail

if [[ "${1:-}" == "--inside" ]]; then
  # In the namespace: RULE HID-NAME ACTION
  set -e
  rule="$2" hid="$3" action="$4"
  export SYSTEMD_DEVICE_VERIFY_SYSFS=0  # the fake tree is not a sysfs mount
  rule_name="$(basename "$rule")" rule_text="$(cat "$rule")"
  mount -t tmpfs -o mode=1777 none /tmp  # the namespace's own folders go here, and go with it
  old_dev="$(mktemp -d)"
  mount --rbind /dev "$old_dev"
  mount -t tmpfs none /dev
  for n in null zero urandom random; do touch "/dev/$n"; mount --bind "$old_dev/$n" "/dev/$n"; done
  mount -t tmpfs none /run
  mount -t tmpfs none /sys
  parent=/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/$hid
  mkdir -p /sys/bus/hid /sys/class/hidraw "$parent/hidraw/hidraw7"
  ln -s ../../../../../../bus/hid "$parent/subsystem"
  IFS=: read -r bus vendor product_id <<<"${hid%%.*}"
  printf 'DRIVER=hid-generic\nHID_ID=%s:0000%s:0000%s\nHID_NAME=Receiver\n' "$bus" "$vendor" "$product_id" >"$parent/uevent"
  ln -s ../../../../../../../../class/hidraw "$parent/hidraw/hidraw7/subsystem"
  printf 'MAJOR=240\nMINOR=7\nDEVNAME=hidraw7\n' >"$parent/hidraw/hidraw7/uevent"
  echo 240:7 >"$parent/hidraw/hidraw7/dev"
  ln -s "../../devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/$hid/hidraw/hidraw7" /sys/class/hidraw/hidraw7
  rules="$(mktemp -d)"
  printf '%s\n' "$rule_text" >"$rules/$rule_name"
  mount --bind "$rules" /usr/lib/udev/rules.d
  mount -t tmpfs none /etc/udev/rules.d
  exec udevadm test --action="$action" /sys/class/hidraw/hidraw7 2>&1
fi

rule="$1" vid="$2" pid="$3"
command -v udevadm >/dev/null || { echo "no udevadm (Debian's udev package)"; exit 1; }
failed=0
if grep -nE '^[^#]*(MODE|GROUP|OWNER)[[:space:]]*:?=' "$rule"; then
  echo "FAIL: the rule sets a mode, group or owner; access is for the user at the seat only"; failed=1
fi
other_pid="$(printf '%04X' $(( (16#$pid + 1) & 0xFFFF )))"
other_vid="$(printf '%04X' $(( (16#$vid + 1) & 0xFFFF )))"
# hid device name, action, whether the node must be tagged
cases=(
  "0003:$vid:$pid.0001 add yes"      # the receiver on USB
  "0003:$vid:$pid.00A2 change yes"   # a trigger after the rule was installed
  "0005:$vid:$pid.0003 add yes"      # the same ids on another bus
  "0003:$vid:$other_pid.0001 add no" # another product of the vendor
  "0003:$other_vid:$pid.0001 add no" # another vendor
  "0003:$vid:$pid.0001 remove no"
)
for c in "${cases[@]}"; do
  read -r hid action want <<<"$c"
  out="$(unshare -m --propagation private "$0" --inside "$rule" "$hid" "$action")"
  if ! grep -q '^ACTION=' <<<"$out"; then
    printf '%s\n' "$out" | tail -15; echo "FAIL: udevadm test did not run on $hid"; failed=1; continue
  fi
  said="$(grep -F "$(basename "$rule"):" <<<"$out")"
  if [[ -n "$said" ]]; then
    printf '%s\n' "$said"; echo "FAIL: udev does not read the rule cleanly"; failed=1
  fi
  got=no; grep -q '^TAGS=.*:uaccess:' <<<"$out" && got=yes
  if [[ "$got" == "$want" ]]; then
    echo "ok: $hid $action: uaccess $got"
  else
    echo "FAIL: $hid $action: uaccess $got, expected $want"; failed=1
  fi
done
exit $failed
