// The add-on's module file is checked before the system's loader maps it: a truncated
// or damaged Mirelo.kvx is refused with "<file>: <fault>", it does not end the process.
#include "DamagedModule.h"
#include "kvhost/loader/AddOnLoader.h"

namespace loadertest {

TEST_P(DamagedModule, IsRefusedWithTheFileAndItsFault)
{
    Bytes bytes = ModuleBytes();
    ASSERT_GT(bytes.size(), 100000u);
    GetParam().apply(bytes);
    const std::string path = WriteModule(GetParam().what, bytes);

    std::string error;
    EXPECT_EQ(kvhost::LoadedAddOn::Open(path, &error), nullptr);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().fault), std::string::npos) << error;
}

} // namespace loadertest
