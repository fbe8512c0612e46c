# Sourced by sgiconvert's wrappers: whether its arguments ask for a
# conversion, which needs Tk and so a display, or only for help, the
# version or header reports, which need neither.  Options may be
# abbreviated, as sgiconvert takes them; those that take a value are
# skipped with it, so that a value is never taken for an option.
needs_display() {
  while [ $# -gt 0 ]; do
    case $1 in
      --help | --version) return 1 ;;
      --) return 0 ;;
      -?*)
        case -info in "$1"*) return 1 ;; esac
        case -help in "$1"*) return 1 ;; esac
        for valued in -compression -matte -o -t -j; do
          case $valued in "$1"*) [ $# -gt 1 ] && shift; break ;; esac
        done ;;
    esac
    shift
  done
  return 0
}
