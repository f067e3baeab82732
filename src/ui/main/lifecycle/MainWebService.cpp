#include "ui/main/lifecycle/MainWebService.h"

TMainWebService& MainWebService()
{
    static TMainWebService service;
    return service;
}
