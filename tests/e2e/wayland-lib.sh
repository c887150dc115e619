# Shared by the end-to-end tests on Wayland (sourced): a sway of the test's own, headless and
# drawn without a GPU, whose seat gets a pointer and a keyboard from wayvnc; the desktop program
# started in it; its windows found, clicked, typed into and pictured through the compositor.
# Everything that speaks to the compositor runs as the test user (lib.sh's run_as_test_user):
# sway refuses to run as root. Sourcing ends the test with status 77 when sway is missing.

# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

for tool in sway swaymsg wayvnc wtype grim wl-paste jq; do
    command -v "$tool" >/dev/null || {
        echo "SKIP: $tool is not installed"
        exit 77
    }
done

# start_sway PROGRAM [SCALE]: sway on one headless output of 1024 x 768 logical pixels at SCALE
# (1 unless given), with a private runtime directory and wayvnc's pointer and keyboard on its
# seat; windows without borders, so that a window's rectangle is its client area. $program is
# the desktop program to start (a copy the test user can run, when the test runs as root).
start_sway() {
    local scale=${2:-1}
    run_as_test_user "$1"
    runtime=$scratch/runtime
    mkdir -m 700 "$runtime"
    [[ ${#as_user[@]} -eq 0 ]] || chown nobody:nogroup "$runtime"
    cat >"$scratch/sway.config" <<EOF
xwayland disable
output HEADLESS-1 resolution $((1024 * scale))x$((768 * scale)) position 0 0 scale $scale
default_border none
default_floating_border none
focus_follows_mouse no
EOF
    chmod 644 "$scratch/sway.config"
    wayland_env=(env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 LANG=C.UTF-8 HOME="$scratch"
        XDG_RUNTIME_DIR="$runtime" SWAYSOCK="$runtime/sway.sock")
    start_background "${as_user[@]}" "${wayland_env[@]}" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$scratch/sway.config" \
        >"$scratch/sway.log" 2>&1
    sway_pid=$last_pid
    wait_for 30 "sway to start" sway_ready
    local socket
    socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -n 1)
    wayland_env+=(WAYLAND_DISPLAY="$socket")

    # The seat has no devices of its own until a client gives it some: wayvnc, on a UNIX
    # socket of the test's own and no TCP port, brings a virtual pointer and keyboard.
    start_background "${as_user[@]}" "${wayland_env[@]}" wayvnc -u "$runtime/vnc.sock" \
        >"$scratch/wayvnc.log" 2>&1
    wayvnc_pid=$last_pid
    wait_for 30 "wayvnc to give the seat a pointer and a keyboard" seat_ready
}

sway_ready() {
    process_ended "$sway_pid" && fail "sway did not start: $(<"$scratch/sway.log")"
    [[ -S $runtime/sway.sock ]] && compgen -G "$runtime/wayland-*" >/dev/null &&
        timeout 20 "${as_user[@]}" "${wayland_env[@]}" swaymsg -t get_version >/dev/null 2>&1
}

seat_ready() {
    process_ended "$wayvnc_pid" && fail "wayvnc did not start: $(<"$scratch/wayvnc.log")"
    local capabilities
    capabilities=$(on_wayland swaymsg -t get_seats | jq '.[] | select(.name == "seat0") | .capabilities')
    ((capabilities == 3))  # pointer and keyboard
}

# on_wayland COMMAND...: runs a client of the compositor as the test user, with a deadline.
on_wayland() {
    timeout 20 "${as_user[@]}" "${wayland_env[@]}" "$@" || fail "$1 failed or took longer than 20 s: $*"
}

# start_quorvel_wayland: the desktop program in the scratch directory, where its "Quorvel.txt"
# goes, with nothing of the test's environment but the compositor's: no DISPLAY and no
# QT_QPA_PLATFORM, so that it comes up on Wayland as in a user's session. $quorvel_pid; its output
# is $scratch/quorvel.log. Returns once its main window is shown (wait_for_window): its client
# area at $main_x, $main_y (and wayland_window's $window_id, X, Y, WIDTH, HEIGHT).
start_quorvel_wayland() {
    cd "$scratch" || fail "cannot enter $scratch"
    start_background "${as_user[@]}" "${wayland_env[@]}" "$program" >"$scratch/quorvel.log" 2>&1
    quorvel_pid=$last_pid
    wait_for_window Quorvel
    main_x=$X main_y=$Y
}

# wayland_window TITLE: the one visible window titled exactly TITLE, as the compositor shows
# it: $window_id (sway's), $window_shell, and its client area at $X, $Y, $WIDTH x $HEIGHT in
# logical pixels of the layout. Fails (returns 1) while there is none.
wayland_window() {
    quorvel_running
    local found
    found=$(on_wayland swaymsg -t get_tree | jq -r --arg title "$1" '
        .. | objects | select(.type? == "con" or .type? == "floating_con")
           | select(.name == $title and .visible == true)
           | [.id, .shell, .rect.x + .window_rect.x, .rect.y + .window_rect.y,
              .window_rect.width, .window_rect.height] | @tsv')
    [[ -n $found ]] || return 1
    [[ $(wc -l <<<"$found") -eq 1 ]] || fail "more than one window titled \"$1\": $found"
    read -r window_id window_shell X Y WIDTH HEIGHT <<<"$found"
}

no_wayland_window() {
    ! wayland_window "$1"
}

# wait_for_window TITLE: waits for the window and checks that it is Qt's own on Wayland, not
# one that came through XWayland.
wait_for_window() {
    wait_for 30 "the window \"$1\"" wayland_window "$1"
    [[ $window_shell == xdg_shell ]] || fail "the window \"$1\" is a $window_shell window"
}

pointer_at() {
    on_wayland swaymsg -q "seat seat0 cursor set $1 $2"
}

# wayland_click X Y [BUTTON]: a click of the left button, or of BUTTON (button3 is the right).
wayland_click() {
    local button=${3:-button1}
    pointer_at "$1" "$2"
    on_wayland swaymsg -q "seat seat0 cursor press $button"
    on_wayland swaymsg -q "seat seat0 cursor release $button"
}

# wayland_click_widget X Y FORM WIDGET [BUTTON]: a click in the middle of the control, as
# widget_place finds it, of the window whose client area begins at X, Y.
wayland_click_widget() {
    widget_place "$1" "$2" "$3" "$4"
    wayland_click "$widget_x" "$widget_y" "${5:-button1}"
}

# press KEY...: the keys one after the other (xkb names: Tab, space, Return, Escape, Down).
press() {
    local key
    for key in "$@"; do on_wayland wtype -k "$key"; done
}

# screenshot FILE X Y WIDTH HEIGHT: a region of the layout as the compositor shows it, at the
# output's scale.
screenshot() {
    on_wayland grim -g "$2,$3 $4x$5" "$1"
}
