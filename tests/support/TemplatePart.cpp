/*
 * Gives tests the template's identity as constants and its file as read from the source tree, so
 * the file must be there when TemplateFile() is called.
 */
#include "TemplatePart.h"

#include <stdexcept>

#include "kvhost/system/FileSystem.h"

namespace kvtest {

kvhost::UnID TemplateUnID()
{
    // TemplateBytes() writes the same 32 bytes at offsets 68 and 84; the two places have to agree.
    return kvhost::UnID{{0x81, 0x77, 0x23, 0x45, 0x89, 0x4C, 0x9A, 0x5F, 0xC9, 0xF8, 0xD6, 0x42, 0xAE, 0xB5, 0xEA, 0x59},
                        {0x27, 0xE2, 0x9A, 0x32, 0xB2, 0x2D, 0x6A, 0x85, 0x01, 0xCD, 0xF2, 0x42, 0xAE, 0xE7, 0xB0, 0x26}};
}

std::string TemplateUnIDText()
{
    return kvhost::UnIDText(TemplateUnID());
}

kvhost::EmbeddedFile TemplateFile()
{
    const std::string path = std::string(MIRELO_SOURCE_DIR) + "/mirelo/resources/Mirelo-Vorlage.qbm";
    kvhost::EmbeddedFile file;
    file.name = "Mirelo-Vorlage.qbm";
    file.number = kTemplateFileNumber;
    std::string error;
    if (!kvhost::ReadWholeFile(path, &file.bytes, &error))
        throw std::runtime_error(error);
    return file;
}

} // namespace kvtest
