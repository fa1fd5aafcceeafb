#pragma once
// Root is never refused access, so a test of a refusal cannot see one when
// the suite runs as root (as it does in CI). Such a test starts with
//
//     if (testsupport::rerun_as_nobody()) return;
//
// As root, that runs the very test again in a new process of the same test
// binary as user and group nobody (65534), with no other groups, and makes
// the new run's outcome this test's: a failure there fails this test, with
// its output. The new process keeps the display (and a copy of its X cookie
// it can read) and gets a folder of its own as HOME and TMPDIR.
// As any other user it does nothing and returns false: the test goes on.
// Where a process cannot become nobody, the test is skipped and says why.
#ifndef _WIN32

namespace testsupport {

bool rerun_as_nobody();

}  // namespace testsupport

#endif  // _WIN32
