#include "platform/os/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/known_folder.h"
#include "tests/support/temp_dir.h"

using namespace plat::os;

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override { set_known_folder_root(tmp_.path()); }
    void TearDown() override { set_known_folder_root(""); }
    zelk_test::TempDir tmp_;
};

}  // namespace

TEST_F(InstanceLockTest, ASecondHolderIsRefusedUntilRelease) {
    InstanceLock a, b;
    ASSERT_TRUE(a.acquire("ZELK4_APPLICATION"));
    EXPECT_FALSE(b.acquire("ZELK4_APPLICATION"));
    EXPECT_TRUE(b.acquire("OTHER_NAME"));
    a.release();
    InstanceLock c;
    EXPECT_TRUE(c.acquire("ZELK4_APPLICATION"));
}

TEST_F(InstanceLockTest, ALockHeldByAnotherProcessIsFound) {
    int to_child[2], to_parent[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(to_parent), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstanceLock held;
        char ok = held.acquire("ZELK4_APPLICATION") ? 'y' : 'n';
        (void)!write(to_parent[1], &ok, 1);
        char go;
        (void)!read(to_child[0], &go, 1);  // hold until the parent has tried
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(to_parent[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    InstanceLock mine;
    EXPECT_FALSE(mine.acquire("ZELK4_APPLICATION"));
    (void)!write(to_child[1], "x", 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(mine.acquire("ZELK4_APPLICATION")) << "the lock goes with the process that held it";
}

TEST_F(InstanceLockTest, NamesCannotLeaveTheRuntimeFolder) {
    std::string p = InstanceLock::lock_path("../../etc/passwd");
    EXPECT_EQ(p, tmp_.path() + "/run/_._.._etc_passwd.lock");
    EXPECT_EQ(p.find("/../"), std::string::npos);
}
