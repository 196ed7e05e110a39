# Sourced by .ci/run: runs the stages in turn and prints the time of each;
# then checks that nothing the run started is still running (every process
# it starts inherits RASTER_CI_RUN) and that it left no temporary file in the
# TMPDIR of its own that everything it runs is given, nor one of the
# project's names (raster-*) in /tmp itself.
export RASTER_CI_RUN="ci-$$-$RANDOM"
ours_in_tmp() { find /tmp -maxdepth 1 -name 'raster-*' | sort; }
tmp_before=$(ours_in_tmp)
TMPDIR=$(mktemp -d /tmp/raster-ci.XXXXXX)
export TMPDIR

run_stages() {
  local stage start times=()
  for stage in "$@"; do
    echo "=== $stage"
    start=$SECONDS
    "$stage"
    times+=("$(printf '%-14s %5d s' "$stage" $((SECONDS - start)))")
  done
  printf '%s\n' "=== stage times" "${times[@]}" "$(printf '%-14s %5d s' total "$SECONDS")"
  check_nothing_left
}

check_nothing_left() {
  local left=0 tmp_after
  python3 .ci/processes_left.py "$RASTER_CI_RUN" || left=1
  if [ -n "$(ls -A "$TMPDIR")" ]; then
    echo "left in TMPDIR: $(ls -A "$TMPDIR" | tr '\n' ' ')"
    left=1
  fi
  rm -rf "$TMPDIR"
  tmp_after=$(ours_in_tmp)
  local new
  new=$(comm -13 <(echo "$tmp_before") <(echo "$tmp_after"))
  if [ -n "$new" ]; then
    echo "left in /tmp: $(tr '\n' ' ' <<< "$new")"
    left=1
  fi
  [ "$left" = 0 ] && echo "nothing left running, no temporary files left"
  return "$left"
}
