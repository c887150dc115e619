# Shared by the end-to-end tests (sourced): failing with a message, waiting with a deadline,
# background processes that cannot outlive the test, an X server of the test's own, and the
# checks of "Quorvel.txt" and of an installed tree.

export LC_ALL=C.UTF-8

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Everything the test starts and the scratch directory go when the script ends, however it ends.
background_pids=()
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-e2e.XXXXXX")
# A home of the test's own: what Qt, Ansible or lintian keep between runs stays in the scratch
# directory. XDG_CACHE_HOME is left as it is, so that scripts/test can give a whole run one font
# cache.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
export XDG_DATA_HOME=$scratch/home/.local/share
mkdir "$HOME"

cleanup() {
    local i pid
    # Newest first: the programs before the X server they draw on.
    for ((i = ${#background_pids[@]} - 1; i >= 0; i--)); do
        pid=${background_pids[i]}
        kill -0 "$pid" 2>/dev/null || continue
        kill "$pid" 2>/dev/null || true
        for _ in {1..50}; do
            process_ended "$pid" && break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# start_background COMMAND...: runs COMMAND in the background with $last_pid its process id. The
# kernel kills it should this script die without its cleanup (a SIGKILL from ctest's timeout).
start_background() {
    setpriv --pdeathsig KILL -- "$@" &
    last_pid=$!
    background_pids+=("$last_pid")
}

process_ended() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) || return 0
    [[ $state == Z* ]]
}

# wait_for SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; fails naming WHAT when
# SECONDS pass first.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after $seconds s waiting for $what"
        sleep 0.1
    done
}

# wait_for_exit PID SECONDS WHAT: waits for a background process to end; $exit_status is its
# status.
wait_for_exit() {
    wait_for "$2" "$3 to end" process_ended "$1"
    exit_status=0
    wait "$1" || exit_status=$?
}

# run_as_test_user PROGRAM: what the test starts from here on runs without root's rights when
# the test runs as root (sway refuses root; a run without the right to a higher priority needs
# an ordinary user). $as_user is the prefix that starts a command as nobody then, and is empty
# for an ordinary user; the scratch directory becomes nobody's, and $program is a copy of
# PROGRAM in it, since nobody cannot enter a 0700 home where the build tree may lie.
run_as_test_user() {
    as_user=()
    program=$1
    ((EUID == 0)) || return 0
    chown -R nobody:nogroup "$scratch"
    program=$scratch/$(basename "$1")
    install -m 755 -o nobody -g nogroup "$1" "$program"
    # The kernel drops the parent-death signal at the change of user: set it again after it.
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --pdeathsig KILL --)
}

# look_at_progress_window INPUT...: "BLACK TEXT BAR" for a picture of the progress window,
# 241 x 57, that ImageMagick reads from INPUT (a file and the crop to the window): the share of
# black pixels in it, the share of dark pixels where the text stands, and the spread of the
# grey levels where the bar lies. A painted window has little black, some text and a bar.
look_at_progress_window() {
    local numbers
    numbers=$(convert "$@" -alpha off \
        \( -clone 0 -fill white +opaque black -negate \) \
        \( -clone 0 -crop 223x24+8+8 +repage -colorspace gray -threshold 50% -negate \) \
        \( -clone 0 -crop 225x17+8+32 +repage -colorspace gray \) \
        -delete 0 -format '%[fx:mean] %[fx:standard_deviation] ' info:) ||
        fail "convert cannot read a picture of the screen"
    awk '{ print $1, $3, $6 }' <<<"$numbers"
}

progress_window_painted() {
    awk -v b="$1" -v t="$2" -v s="$3" 'BEGIN { exit !(b < 0.2 && t > 0.05 && t < 0.6 && s > 0.02) }'
}

# Starts Xvfb on a display that it picks itself (-displayfd cannot race with another test doing
# the same) and exports DISPLAY. -noreset: by default the server starts over each time its last
# client leaves, the readiness check's among them, and a program that connects during that
# restart (on a busy machine, the moment the check is done) finds no display. No authorisation,
# no TCP: only local clients, which include the program run as another user. The screen
# itself, as the server draws it, is the XWD file $screen_file.
start_xvfb() {
    local display_file=$scratch/xvfb-display
    screen_file=$scratch/Xvfb_screen0
    start_background Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp \
        -fbdir "$scratch" 3>"$display_file" 2>"$scratch/xvfb.log"
    xvfb_pid=$last_pid
    wait_for 20 "Xvfb to start" xvfb_ready
    DISPLAY=:$(<"$display_file")
    export DISPLAY
}

# Ready once it has said its display and a client is served there: a program started on a
# busy machine the moment the number is written may otherwise find no display.
xvfb_ready() {
    process_ended "$xvfb_pid" && fail "Xvfb did not start: $(<"$scratch/xvfb.log")"
    [[ -s $scratch/xvfb-display ]] &&
        DISPLAY=:$(<"$scratch/xvfb-display") timeout 5 xdpyinfo >/dev/null 2>&1
}

# X clients get a deadline each, so that a stuck server fails the test instead of hanging it.
x() {
    timeout 20 "$@" || fail "$1 failed or took longer than 20 s: $*"
}

# find_window TITLE: sets $window to the one visible window whose title is exactly TITLE.
find_window() {
    local found
    found=$(timeout 20 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return 1
    [[ $(wc -l <<<"$found") -eq 1 ]] || fail "more than one window titled \"$1\": $found"
    window=$found
}

no_window() {
    ! timeout 20 xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# Sets X, Y, WIDTH, HEIGHT of a window, in root window coordinates.
window_geometry() {
    local shell
    shell=$(x xdotool getwindowgeometry --shell "$1") || exit 1
    eval "$shell"
}

click_at() {
    x xdotool mousemove --sync "$1" "$2" click 1
}

# The windows' layouts, from which the tests take the places of the controls they click.
layouts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../resources" && pwd)

# widget_place X Y FORM WIDGET: sets $widget_x, $widget_y to the middle of the control WIDGET
# (BitBtn1, Chart1, ...) of the window FORM (Form1 ... Form4) whose client area begins at X, Y,
# where the window's layout, resources/UnitN.ui, puts it: a test names a button as the code
# does, and follows the layout when it changes.
widget_place() {
    local middle
    middle=$(python3 - "$layouts/Unit${3#Form}.ui" "$4" <<'END'
import sys
import xml.etree.ElementTree as ElementTree

layout, wanted = sys.argv[1:]


# A child's geometry is relative to its parent's; the window's own is its client area.
def middle(widget, left, top):
    for child in widget.findall("widget"):
        rect = child.find("property[@name='geometry']/rect")
        if rect is None:
            continue
        x, y = left + int(rect.findtext("x")), top + int(rect.findtext("y"))
        if child.get("name") == wanted:
            return x + int(rect.findtext("width")) // 2, y + int(rect.findtext("height")) // 2
        found = middle(child, x, y)
        if found:
            return found
    return None


found = middle(ElementTree.parse(layout).getroot().find("widget"), 0, 0)
if not found:
    sys.exit(f"{layout} has no widget {wanted}")
print(*found)
END
    ) || fail "cannot find $4 of $3 in its layout"
    read -r widget_x widget_y <<<"$middle"
    widget_x=$(($1 + widget_x)) widget_y=$(($2 + widget_y))
}

# click_widget X Y FORM WIDGET: a click in the middle of the control (widget_place).
click_widget() {
    widget_place "$@"
    click_at "$widget_x" "$widget_y"
}

# The commands that the desktop program is started through: $limits when a test sets it
# (prlimit, say), then $as_user when run_as_test_user sets it.
limits=()
as_user=()

# start_quorvel_x11 PROGRAM [NAME=VALUE...]: the desktop program on the X server of start_xvfb,
# in the scratch directory, where its "Quorvel.txt" goes, with nothing of the test's environment
# but the display, a UTF-8 locale that exists (in a missing one Qt would write the Cyrillic
# titles in a form that xdotool cannot match), a home, a runtime directory of its own and the
# NAME=VALUEs. $quorvel_pid; its output, both streams, is $scratch/quorvel.log. Returns once its
# main window is shown: $main, and its client area at $main_x, $main_y (and window_geometry's X,
# Y, WIDTH, HEIGHT).
start_quorvel_x11() {
    local program=$1
    shift
    mkdir -m 700 "$scratch/runtime"
    [[ ${#as_user[@]} -eq 0 ]] || chown nobody:nogroup "$scratch/runtime"
    cd "$scratch" || fail "cannot enter $scratch"
    start_background "${limits[@]}" "${as_user[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" \
        LC_ALL=C.UTF-8 HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime" "$@" "$program" \
        >"$scratch/quorvel.log" 2>&1
    quorvel_pid=$last_pid
    wait_for 30 'the window "Quorvel"' main_window_shown
    main=$window
    window_geometry "$main"
    main_x=$X main_y=$Y
}

quorvel_running() {
    process_ended "$quorvel_pid" && fail "quorvel ended early: $(<"$scratch/quorvel.log")"
    return 0
}

main_window_shown() { quorvel_running && find_window Quorvel; }

# check_records FILE COUNT: FILE holds exactly COUNT whole records of the results file:
# Windows-1251 text, CR LF line ends, five lines each, the scores decimal integers, and the
# date and time as the C locale, which the tests run in, writes them.
check_records() {
    local file=$1 count=$2 text
    [[ -f $file ]] || fail "$file is missing"
    text=$(iconv -f WINDOWS-1251 -t UTF-8 "$file") || fail "$file is not Windows-1251 text"
    [[ $(tail -c 2 "$file" | od -An -tx1 | tr -d ' ') == 0d0a ]] ||
        fail "$file does not end with CR LF"

    local -a lines
    mapfile -t lines < <(iconv -f WINDOWS-1251 -t UTF-8 "$file")
    ((${#lines[@]} == 5 * count)) ||
        fail "$file holds ${#lines[@]} lines, not $count records of five:"$'\n'"$text"

    local -a patterns=(
        '^Тест выполнен: [0-9]{1,2}/[0-9]{1,2}/[0-9]{2} [0-9]{1,2}:[0-9]{2}:[0-9]{2}$'
        '^Скорость арефметичесцих вычислений \(32-битные вычисления\): [0-9]+$'
        '^Скорость вычислений с плавающей точкой \(64-битные вычисления\): [0-9]+$'
        '^Скорость вычислений с плавающей точкой в ALU \(48-битные вычисления\): [0-9]+$'
        '^ $'
    )
    local i line
    for i in "${!lines[@]}"; do
        line=${lines[i]}
        [[ $line == *$'\r' ]] || fail "$file, line $((i + 1)) does not end with CR LF"
        line=${line%$'\r'}
        [[ $line =~ ${patterns[i % 5]} ]] ||
            fail "$file, line $((i + 1)) is \"$line\", expected ${patterns[i % 5]}"
    done
}

# check_installed_tree ROOT [--gui]: the files of an installation with the prefix /usr under
# ROOT, and the menu entry and AppStream metadata valid as a desktop finds them there.
check_installed_tree() {
    local root=$1 gui=${2:-}
    local prefix=$root/usr
    local app=io.github.quorvel.Quorvel path
    local -a files=(bin/quorvel-cli share/man/man1/quorvel-cli.1.gz share/doc/quorvel/copyright
        share/doc/quorvel/changelog.gz)
    [[ $gui == --gui ]] && files+=(bin/quorvel share/man/man1/quorvel.1.gz "share/applications/$app.desktop"
        share/icons/hicolor/64x64/apps/quorvel.png "share/metainfo/$app.metainfo.xml")
    for path in "${files[@]}"; do
        [[ -f $prefix/$path ]] ||
            fail "$path is not installed; the tree holds:"$'\n'"$(cd "$prefix" && find . -type f)"
    done
    for path in "$prefix"/bin/*; do
        [[ -x $path ]] || fail "${path#"$root"} is not executable"
    done
    for path in "$prefix"/share/man/man1/* "$prefix"/share/doc/quorvel/*.gz; do
        gzip -t "$path" || fail "${path#"$root"} is no gzip file"
    done
    [[ $gui == --gui ]] || return 0

    desktop-file-validate "$prefix/share/applications/$app.desktop" ||
        fail "desktop-file-validate rejects $app.desktop"
    [[ $(identify -format %wx%h "$prefix/share/icons/hicolor/64x64/apps/quorvel.png") == 64x64 ]] ||
        fail "the icon is not 64x64"
    # validate-tree validates the metainfo as `appstreamcli validate` does, and also finds the
    # desktop file that it names as its launchable.
    appstreamcli validate-tree --no-net "$root" ||
        fail "appstreamcli rejects the installed metainfo"
}
