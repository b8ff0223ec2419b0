#!/usr/bin/env bash
# The ad thread without network, through the real binary: the built-in listing address
# does not resolve, the start logs why and goes on; no poster and no "cache/ads.csv", so
# the next start tries again. A stale cached listing is fetched, fails, and its ads show.
. "$(dirname "$0")/lib.sh"
start_xvfb
url=$(sed -n 's/^VORLAKEN_AD_LISTING_URL:STRING=//p' "$BUILD_DIR/CMakeCache.txt")
host=$(printf '%s\n' "$url" | sed -n 's|^http://\([^/:]*\).*|\1|p')
[ -n "$host" ] || fail "no listing address in the build settings"
if getent ahostsv4 "$host" >/dev/null 2>&1; then
    echo "skipped: the listing host $host resolves here"; exit 0
fi

failed_listing=("Downloading ad listing" ">>> HTTP:  Host lookup failed: $host"
    "Could not fetch ad listing from $url (0), skipping ad update")

# No cache at all.
dir=$(make_run_copy)
start_at_menu "$dir" 0
wait_for_line "$dir/log.txt" 10 "There are 0 available ad spots." || fail "the ad thread did not finish"
quit_from_menu
in_order "$dir/log.txt" "${failed_listing[@]}" "There are 0 available ad spots." \
    || fail "offline start: $(cat "$dir/log.txt")"
in_order "$dir/log.txt" "MAIN MENU LOOP" "UNINIT" "Done..." || fail "the run did not go on to its end"
! grep -qF "Got ad:" "$dir/log.txt" || fail "an ad chosen without any listing"
! grep -qxF "Cached ads are up to date" "$dir/log.txt" || fail "a cache that is not there taken as fresh"
[ ! -e "$dir/cache/ads.csv" ] || fail "a failed fetch wrote cache/ads.csv"
[ -z "$(ls -A "$dir/cache" 2>/dev/null)" ] || fail "files left in cache/: $(ls -A "$dir/cache")"

# A listing four days old: the fetch fails, the old ads stay and show, the copy is untouched.
dir=$(make_run_copy)
/usr/bin/convert -size 200x200 'xc:rgb(0,128,0)' "PNG24:$dir/stale.png"
write_ad_cache "$dir" "$dir/stale.png" "http://example.com/stale"
touch -d '4 days ago' "$dir/cache/ads.csv"
before=$(stat -c '%Y %s' "$dir/cache/ads.csv"); text=$(cat "$dir/cache/ads.csv")
start_at_menu "$dir" 0
wait_for_line "$dir/log.txt" 10 "There are 1 available ad spots." || fail "stale ads lost: $(cat "$dir/log.txt")"
quit_from_menu
in_order "$dir/log.txt" "${failed_listing[@]}" "There are 1 available ad spots." \
    || fail "stale start: $(cat "$dir/log.txt")"
[ "$(stat -c '%Y %s' "$dir/cache/ads.csv")" = "$before" ] && [ "$(cat "$dir/cache/ads.csv")" = "$text" ] \
    || fail "a failed fetch changed the stale cache/ads.csv"
# The pick may come before the thread has read the old copy: when it came after, it is the poster.
if in_order "$dir/log.txt" "There are 1 available ad spots." "MAIN MENU LOOP" 2>/dev/null; then
    grep -qxF "Got ad: cache/stale.png" "$dir/log.txt" || fail "the stale ad was not chosen"
fi
echo "ok: offline starts log the failed listing and go on; stale ads still show"
