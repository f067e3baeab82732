#include "ui/main/MainProgramPlaces.h"

TMainProgramPlaces& MainProgramPlaces()
{
    static TMainProgramPlaces places;
    return places;
}
