# Workaround, CMake 3.25's GoogleTestAddTests.cmake: after the first test
# program whose cases it lists (DISCOVERY_MODE PRE_TEST), it leaves
# flush_tests_MODE at APPEND for the rest of the CTest run, so a program listed
# again later in the same run gets its cases appended to the old list and every
# case runs several times. Included before each listing, this makes every
# listing write its file anew. Remove once the build's CMake sets the mode at
# the start of each listing itself.
set(flush_tests_MODE WRITE)
