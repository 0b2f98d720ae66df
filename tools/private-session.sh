# Sourced by the scripts that start the program: gives it a home and a session of its own
# under the folder "$1", replacing whatever the caller's shell holds, so that a script never
# reads or writes the user's own settings or shows anything on the user's own display.
#   . tools/private-session.sh FOLDER
bw_session=$1
mkdir -p "$bw_session/home" "$bw_session/config" "$bw_session/data" "$bw_session/cache" \
    "$bw_session/state" "$bw_session/runtime"
chmod 700 "$bw_session/runtime"
export HOME="$bw_session/home" XDG_CONFIG_HOME="$bw_session/config" \
    XDG_DATA_HOME="$bw_session/data" XDG_CACHE_HOME="$bw_session/cache" \
    XDG_STATE_HOME="$bw_session/state" XDG_RUNTIME_DIR="$bw_session/runtime"
unset WAYLAND_DISPLAY BRINDLEWICK_ASSETS QT_SCALE_FACTOR bw_session
