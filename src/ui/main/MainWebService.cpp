/*
 * Hands out one service object, built on the first call and kept afterwards.
 */
#include "ui/main/MainWebService.h"

TMainWebService& MainWebService()
{
    static TMainWebService service;
    return service;
}
