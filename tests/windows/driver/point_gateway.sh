# Sourced: a point set up against the Linux gateway emulator for the Windows module under Wine.
# The point's key made with the Linux vesk into the data folder, the emulator started with
# addresses by name (the platform's HTTP client under Wine cannot reach 127.0.0.1 by number)
# and any further emulator options, the gateway's key put beside the point's, the hosts handed
# to the module in the environment, the emulator's certificate made a trusted root of the
# prefix, the passphrase scrambled with the Linux eqhost.
# After point_gateway_start: $gateway_sd $gateway_ap $gateway_op $gateway_point_serial,
# $gateway_key_serial, $gateway_scrambled; point_gateway_stop ends the emulator.
# Needs: $wine, a fail function; `field` reads the emulator's ready file.
gateway_sd=5501 gateway_ap=7701 gateway_op=42 gateway_point_serial=310001
gateway_pid=

# point_gateway_start <work folder> <data folder> <Linux bin folder> <trust_certificate.exe> [emulator options...]
point_gateway_start() {
  gateway_work=$1 gateway_data=$2 gateway_bin=$3 gateway_trust=$4
  shift 4
  gateway_passphrase="vbs-point $gateway_ap"
  mkdir -p "$gateway_work/keys" "$gateway_data"
  VBS_PASSPHRASE=$gateway_passphrase "$gateway_bin/vesk" genkey --serial $gateway_point_serial \
    --user-id "POINT $gateway_ap" --bits 1024 --secret-out "$gateway_data/secret.key" \
    --public-out "$gateway_work/keys/point-public.key" --new-passphrase-env VBS_PASSPHRASE \
    >"$gateway_work/vesk.log" 2>&1 || fail "vesk genkey failed: $(cat "$gateway_work/vesk.log")"
  "$gateway_bin/gateway-emulator" --sd $gateway_sd --ap $gateway_ap --op $gateway_op \
    --point-public-key "$gateway_work/keys/point-public.key" --host localhost --state-dir "$gateway_work/gateway" \
    "$@" >"$gateway_work/emulator.log" 2>&1 &
  gateway_pid=$!
  gateway_ready="$gateway_work/gateway/ready.json"
  tries=0
  until [ -s "$gateway_ready" ] && grep -q '"environment"' "$gateway_ready"; do
    kill -0 "$gateway_pid" 2>/dev/null || fail "the emulator ended before it was ready"
    tries=$((tries + 1)); [ $tries -gt 600 ] && fail "the emulator did not get ready"
    sleep 0.1
  done
  cp "$(field gateway_public_key)" "$gateway_data/pubkeys.key"
  for name in HALCYRA_POINT_INFO_HOST HALCYRA_TEMPLATE_HOST HALCYRA_DEMO_HOST HALCYRA_CATALOG_HOST; do
    export "$name=$(field $name)"
  done
  # The platform's client trusts the machine's roots, not a bundle file.
  unset HALCYRA_CA_BUNDLE
  export no_proxy=localhost NO_PROXY=localhost
  "$wine" "$(winepath -w "$gateway_trust")" "$(winepath -w "$(field certificate)")" || fail "the certificate was not trusted"
  gateway_key_serial=$(field gateway_key_serial)
  gateway_scrambled=$(printf '%s\n' "$gateway_passphrase" | "$gateway_bin/eqhost" scramble) || fail "eqhost scramble failed"
}

field() { sed -n "s/^ *\"$1\": \"\{0,1\}\([^\",]*\)\"\{0,1\},\{0,1\}$/\1/p" "$gateway_ready" | head -n 1; }

point_gateway_stop() {
  [ -n "$gateway_pid" ] && kill "$gateway_pid" 2>/dev/null && wait "$gateway_pid" 2>/dev/null
  gateway_pid=
}
