#!/usr/bin/env bash
# Runs ctest in the build folder it is started in.  The X tests wait on a real
# X server and input method, so a test that fails gets one more run; the
# tests that pass only on that run are named, so that none hides.
# VJ_RETRY=0 gives no second run.
set -u
ctest --output-on-failure "$@"
status=$?
failed=Testing/Temporary/LastTestsFailed.log
if [ $status -eq 0 ] || [ "${VJ_RETRY:-1}" = 0 ] || [ ! -s "$failed" ]; then exit $status; fi
first=$(sed 's/^[0-9]*://' "$failed")
echo "one more run of the tests that failed:"
echo "$first" | sed 's/^/  /'
ctest --output-on-failure --rerun-failed "$@"
status=$?
if [ $status -eq 0 ]; then
  echo "passed only on their second run:"
else
  echo "failed on both runs: see above; failed on the first run only:"
  first=$(echo "$first" | grep -vxF -f <(sed 's/^[0-9]*://' "$failed"))
fi
echo "$first" | sed 's/^/  /'
exit $status
