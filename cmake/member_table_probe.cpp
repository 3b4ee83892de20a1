// Calls each entry of a table of a base class's virtual member-function pointers, from a derived class, by a
// run-time index and exits 0 only when every call reached its own entry. The address-sanitizer build configures this with its own flags: g++ 12 with
// both the bounds and the signed-overflow checks calls entry 0 for every index, and the game's state tables
// (fishing phases, card-game rules) are such tables.
struct Base {
    virtual ~Base() = default;
    virtual void First() { reached = 0; }
    virtual void Second() { reached = 1; }
    virtual void Third() { reached = 2; }
    int reached = -1;
};
using Entry = void (Base::*)();
namespace {
constexpr Entry kEntries[3] = {&Base::First, &Base::Second, &Base::Third};
}
struct Derived : Base {
    void Run(int i) {
        if (i >= 0 && i < 3) (this->*kEntries[i])();
    }
};
int main(int argc, char**) {
    Derived d;
    int wrong = 0;
    // The first index comes from the command line so that the compiler cannot fold the calls.
    for (int i = argc - 1; i < 3; ++i) {
        d.Run(i);
        wrong += d.reached != i;
    }
    return wrong;
}
