#include "ui/main/lifecycle/MainProgramPlaces.h"

TMainProgramPlaces& MainProgramPlaces()
{
    static TMainProgramPlaces places;
    return places;
}
