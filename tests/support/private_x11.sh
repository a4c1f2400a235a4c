# Source first, before anything else, in a script that starts X servers whose
# display number it cannot choose: sway's Xwayland takes one among :0 to :32
# only, and X servers of other programs on the machine, which share the
# abstract socket names of its network namespace, may hold them all. The
# script is run again in a network and mount namespace of its own, with an
# empty /tmp/.X11-unix, where every display is free; its servers and clients
# all live there. Where namespaces cannot be made it runs as it is.
if [ -z "${VELMORA_PRIVATE_X11:-}" ] && unshare --net --mount true 2>/dev/null; then
  exec env VELMORA_PRIVATE_X11=1 unshare --net --mount \
    bash -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec bash "$@"' bash "$0" "$@"
fi
