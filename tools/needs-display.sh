# Sourced by sgiconvert's wrappers: whether its arguments ask for a
# conversion, which needs Tk and so a display, or only for help or header
# reports, which need neither.  The options that take a value are skipped
# with it, so that a value is never taken for an option.
needs_display() {
  while [ $# -gt 0 ]; do
    case $1 in
      --help | -help | -info) return 1 ;;
      -compression | -matte | -o | -t | -j) [ $# -gt 1 ] && shift ;;
      --) return 0 ;;
    esac
    shift
  done
  return 0
}
