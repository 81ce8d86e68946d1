#include "Calendar/settings/CGlimmarkDoc.h"

#include "Calendar/settings/CEnvParam.h"

CGlimmarkDoc::CGlimmarkDoc()
{
    for (int i = 0; i < CEnvParam::DocumentStringCount; ++i)
        DocumentStrings[i] = theEnvParam.DocumentStrings[i];
}

CGlimmarkDoc::~CGlimmarkDoc() = default;
