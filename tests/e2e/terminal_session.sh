#!/usr/bin/env bash
# The interactive session as a new user meets it: `korvan run` without a script in a
# terminal (a tmux window of its own), driven by keystrokes and read back from the
# screen: help, a wrong command, the type dialog drawn as a box, a wrong key in it,
# a choice, the save dialog into a subfolder, Ctrl-D at the note, a cancelled dialog,
# Ctrl-D in a dialog and at the name prompt (each cancels its question, and says so),
# Ctrl-D at the prompt (ends the session).
#
#   terminal_session.sh KORVAN ADDON TEMPLATE DATA_DIR
#
# Exits 77 (skipped) without tmux.
set -euo pipefail
korvan=$1 addon=$2 template=$3 data=$4

if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed (scripts/setup.sh installs it)"
    exit 77
fi

export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-terminal-XXXXXX")
server="mirelo-terminal-$$"
tmux() { command tmux -u -L "$server" -f /dev/null "$@"; }
cleanup() {
    tmux kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$korvan" part build-folder "$data/zwei-typen" "$work/library" --with "$template" >/dev/null

printf '%s\n' "#!/usr/bin/env bash" \
    "'$korvan' run --addon '$addon' --library '$work/library' --plan '$data/Kueche.plan'" \
    "echo \"[session ended: \$?]\"" \
    "sleep 300" >"$work/session.sh"
tmux new-session -d -s user -x 100 -y 50 "bash '$work/session.sh'"

screen() { tmux capture-pane -p -t user -S -10000; }
fail() {
    echo "FAIL: $1"
    echo "---- screen ----"
    screen
    exit 1
}
# Waits until the screen shows TEXT (in COUNT lines, when given).
wait_for() {
    local text=$1 count=${2:-1}
    for _ in $(seq 1 400); do
        [ "$(screen | grep -cF -- "$text" || true)" -ge "$count" ] && return 0
        sleep 0.05
    done
    fail "the screen never showed '$text' ($count times)"
}
type_line() {
    tmux send-keys -t user -l -- "$1"
    tmux send-keys -t user Enter
}
shows() { screen | grep -qF -- "$1" || fail "the screen lacks '$1'"; }

wait_for "korvan>"
shows "Type a command and press Enter: help lists them, quit or Ctrl-D ends the session."
# The load, then the start-up refresh, as one line each, redrawn in place; the
# refresh between the lifecycle lines.
shows "  load of the library folders: 8 of 8 part files read; done"
shows "StartAddOn: 0x00000000"
shows "  refresh of 10 parts: 2 checked, 2 rewritten (8 writes); done, library modified"
screen | grep -qF "notification: whole library" && fail "the terminal shows the transcript"

type_line "help"
wait_for "show NAME|#INDEX"
type_line "fly"
wait_for "error: unknown command 'fly' (help lists the commands)"

# The type dialog, drawn from its layout, umlauts and all.
type_line "menu"
wait_for "Type 1-2 for an entry, Enter or b1 for Auswählen, b2 for Abbrechen, x to close."
shows "┌─ Komponenten-Typ auswählen ─"
shows "│   Verfügbare Typen:"
shows "│   [ Unterschrank-Container"
shows "▾ ]"
shows "│ ──────────"
shows "[ Abbrechen ]"
shows "[ Auswählen ]"
shows "  * 1  Unterschrank-Container"
shows "    2  Regal-Container"
# Every line of the box is as wide as its frame: the umlauts take one cell each.
widths=$(screen | sed -n '/┌─ Komponenten-Typ auswählen/,/└/p' | sed 's/ *$//' | while IFS= read -r line; do
    printf '%s\n' "$line" | wc -L
done | sort -u)
[ "$(printf '%s\n' "$widths" | wc -l)" -eq 1 ] || fail "the dialog's lines differ in width: $widths"
# Top to bottom as the layout has them: label, popup, separator, buttons.
order=$(screen | sed -n '/┌─ Komponenten-Typ auswählen/,/└/p' |
    grep -nE 'Verfügbare Typen|▾|│ ─|Abbrechen' | cut -d: -f1 | tr '\n' ' ')
read -r label popup separator buttons <<<"$order"
[ "$label" -lt "$popup" ] && [ "$popup" -lt "$separator" ] && [ "$separator" -lt "$buttons" ] ||
    fail "the dialog's items are out of order: $order"

type_line "what"
wait_for "No such choice."
type_line "2"
wait_for "│   [ Regal-Container"
wait_for "  * 2  Regal-Container"
type_line ""
wait_for 'Dialog "Komponenten-Typ auswählen" closed with Auswählen.'

# The host's save dialog, into a subfolder of the library.
wait_for "── Bibliothekselement sichern ──"
shows 'Enter alone takes "Bestandteil ohne Namen", - cancels.'
type_line "Neu/Wandbord"
wait_for "┌─ (i) Kommentar"
shows '"Wandbord.qbm"'
shows "verfügbar sein."
wait_for "Press Enter for OK:"
tmux send-keys -t user C-d
wait_for 'Alert "Kommentar" cancelled with OK.'
wait_for "korvan>" 4

# A dialog left with x: the user is back at the prompt.
type_line "menu"
wait_for "┌─ Komponenten-Typ auswählen ─" 2
type_line "x"
wait_for 'Dialog "Komponenten-Typ auswählen" cancelled (closed with Abbrechen).'
wait_for "korvan>" 5

# Ctrl-D in a dialog, or at the name, cancels that question, not the session; at the
# prompt it ends it.
type_line "menu"
wait_for "┌─ Komponenten-Typ auswählen ─" 3
tmux send-keys -t user C-d
wait_for 'Dialog "Komponenten-Typ auswählen" cancelled (closed with Abbrechen).' 2
wait_for "korvan>" 6
type_line "menu"
wait_for "┌─ Komponenten-Typ auswählen ─" 4
type_line ""
wait_for "── Bibliothekselement sichern ──" 2
tmux send-keys -t user C-d
wait_for '"Bibliothekselement sichern" cancelled: no file name given.'
wait_for "korvan>" 7
type_line "plan"
wait_for "selected: "
screen | grep -qF "[session ended" && fail "Ctrl-D in the dialog ended the session"

tmux send-keys -t user C-d
wait_for "[session ended: 0]"
shows "StopAddOn: 0x00000000"
shows "Neu/Wandbord.qbm"

[ -f "$work/library/Neu/Wandbord.qbm" ] || fail "no component at Neu/Wandbord.qbm"
"$korvan" part show "$work/library/Neu/Wandbord.qbm" --with "$work/library/Regale/Regal-Container.qbm" |
    grep -qx "parent Regal-Container" || fail "the component's parent is not Regal-Container"
# --trace: the whole transcript at a terminal too.
tmux new-window -t user -n trace "'$korvan' run --addon '$addon' --library '$work/library' --trace; echo '[trace ended]'; sleep 300"
trace_screen() { tmux capture-pane -p -t user:trace -S -10000; }
for _ in $(seq 1 400); do
    trace_screen | grep -qF "korvan>" && break
    sleep 0.05
done
trace_screen | grep -qF "  [host] notification: whole library" || fail "--trace shows no notification"
trace_screen | grep -qF "  [add-on] 'RLPC' 0, 0  (full refresh begins)" || fail "--trace shows no 'RLPC' request"
trace_screen | grep -qF "refresh of " && fail "--trace shows the progress line"
echo "PASS: the interactive session in a terminal"
