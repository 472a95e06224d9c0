// A host that ends its interpreter and starts a new one in the same process,
// as an embedding application may: runs argv[1] in the first interpreter,
// finalizes it, initializes again and runs argv[2] in the second. Exits 0 only
// when both ran without an exception and both finalizations succeeded.
#include <Python.h>

#include <cstdio>

namespace {

bool run_interpreter(const char* code, int round)
{
    Py_Initialize();
    const bool ran = PyRun_SimpleString(code) == 0;
    const bool finalized = Py_FinalizeEx() == 0;
    std::printf("interpreter %d: %s, %s\n", round, ran ? "ran" : "raised", finalized ? "finalized" : "failed to finalize");
    std::fflush(stdout);
    return ran && finalized;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FIRST_CODE SECOND_CODE\n", argv[0]);
        return 2;
    }
    const bool first = run_interpreter(argv[1], 1);
    const bool second = run_interpreter(argv[2], 2);
    return first && second ? 0 : 1;
}
