# Turns a "vorlaken -check -all -keys" XML report into the figure lines of a
# golden .expected file, in the same order, so that one diff compares them all.
# A level the report leaves out reads as 0; a figure the report lacks prints
# as MISSING and anything unknown inside the compared sections as "unparsed",
# so neither can pass unnoticed.

function attr(line, name,    m) {
    if (match(line, " " name "=\"-?[0-9]+\"")) {
        m = substr(line, RSTART + length(name) + 3, RLENGTH - length(name) - 4)
        return m
    }
    return "?"
}
function value(line,    s) {
    s = line
    sub(/^[^>]*>/, "", s)
    sub(/<.*$/, "", s)
    return s
}
function tag(line,    s) {
    s = line
    sub(/^[ \t]*</, "", s)
    sub(/[ >].*$/, "", s)
    return s
}

BEGIN { section = ""; ncombo = 0; nseq = 0; nodd = 0 }

/<actual_results>/ { section = "actual"; seen_actual = 1; next }
/<\/actual_results>/ { section = ""; next }
/<combos>/ { section = "combos"; seen_combos = 1; next }
/<\/combos>/ { section = ""; next }
/<jumps>/ { section = "jumps"; seen_jumps = 1; next }
/<\/jumps>/ { section = ""; next }
/<keys>/ { section = "keys"; seen_keys = 1; next }
/<\/keys>/ { section = ""; next }

section == "" { next }
/^[ \t]*$/ { next }

section == "actual" {
    t = tag($0)
    if (t == "ccc" || t == "js") {
        key = t " " attr($0, "level")
        if (key in fig) odd[++nodd] = "unparsed twice " $0
        fig[key] = value($0)
    } else if (t == "score" || t == "floor" || t == "combo" || t == "no_combo_floor" || t == "lost_combo") {
        if (t in fig) odd[++nodd] = "unparsed twice " $0
        fig[t] = value($0)
    } else odd[++nodd] = "unparsed " $0
    next
}
section == "keys" {
    t = tag($0)
    if (t == "left" || t == "right" || t == "jump") fig["key " t] = value($0)
    else odd[++nodd] = "unparsed " $0
    next
}
section == "combos" {
    if (tag($0) == "combo") combos[++ncombo] = "combo_entry " attr($0, "start") " " attr($0, "end") " " value($0)
    else odd[++nodd] = "unparsed " $0
    next
}
section == "jumps" {
    if (tag($0) == "sequence") seqs[++nseq] = "sequence_entry " attr($0, "dist") " " attr($0, "start") " " value($0)
    else odd[++nodd] = "unparsed " $0
    next
}

END {
    n = split("score floor combo no_combo_floor lost_combo", names, " ")
    for (i = 1; i <= n; i++) print names[i], (names[i] in fig ? fig[names[i]] : "MISSING")
    for (k = 1; k <= 2; k++) {
        t = (k == 1 ? "ccc" : "js")
        for (l = 1; l <= 5; l++) { key = t " " l; print key, (key in fig ? fig[key] : 0); delete fig[key] }
    }
    # a level other than 1 to 5
    for (key in fig) if (key ~ /^(ccc|js) /) print "unparsed level " key, fig[key]
    n = split("left right jump", names, " ")
    for (i = 1; i <= n; i++) print names[i], (("key " names[i]) in fig ? fig["key " names[i]] : "MISSING")
    for (i = 1; i <= ncombo; i++) print combos[i]
    for (i = 1; i <= nseq; i++) print seqs[i]
    for (i = 1; i <= nodd; i++) print odd[i]
    if (!seen_actual) print "unparsed: no actual_results section"
    if (!seen_combos) print "unparsed: no combos section"
    if (!seen_jumps) print "unparsed: no jumps section"
    if (!seen_keys) print "unparsed: no keys section"
}
