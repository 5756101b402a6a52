# Sourced by the test scripts: scratch_place prints the name of a fresh
# directory for the script's files. Run by CTest, it is QVD4REN_SCRATCH, a
# place of the test's own in the build tree, where no other user can plant
# anything, and where what a run killed at its time limit left is removed
# when the test runs next; run by hand, a directory made with mktemp.
scratch_place() {
  if [ -n "${QVD4REN_SCRATCH-}" ]; then
    rm -rf "$QVD4REN_SCRATCH" && mkdir -p "$QVD4REN_SCRATCH" &&
      echo "$QVD4REN_SCRATCH"
  else
    mktemp -d
  fi
}
