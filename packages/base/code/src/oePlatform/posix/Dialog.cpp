#include "oePlatform/Dialog.h"

namespace OE
{
namespace Platform
{
// Programs here carry no resources: every template is taken to be there.
bool HasDialogTemplate(void*, int)
{
    return true;
}
}
}
