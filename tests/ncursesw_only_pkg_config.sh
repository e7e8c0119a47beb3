#!/bin/sh
# pkg-config as a machine with ncursesw and no other module would answer.
case " $* " in
    *" ncursesw "* | " --version ") exec pkg-config "$@" ;;
esac
exit 1
