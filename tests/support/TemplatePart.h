// The add-on's template library part, "Mirelo-Vorlage", as the host loads it from the
// add-on's embedded files (FILE 32500), for tests that run without the module.
#pragma once

#include <string>

#include "kvhost/loader/AddOnLoader.h"
#include "kvhost/part/LibPartFile.h"

namespace kvtest {

constexpr uint16_t kTemplateFileNumber = 32500;

// {45237781-4C89-5F9A-C9F8-D642AEB5EA59}-{329AE227-2DB2-856A-01CD-F242AEE7B026}
kvhost::UnID TemplateUnID();
std::string TemplateUnIDText();

// The template's file from the add-on's resources (mirelo/resources/Mirelo-Vorlage.qbm).
kvhost::EmbeddedFile TemplateFile();

} // namespace kvtest
