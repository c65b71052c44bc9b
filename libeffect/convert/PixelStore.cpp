/*
 * Picks the largest GL row alignment that divides a row's byte length: 6 bytes give 2, 12 give 4.
 */
#include "libeffect/convert/PixelStore.h"

int pixelStoreAlignment(int rowLength)
{
    if (rowLength % 8 == 0)
        return 8;
    if (rowLength % 4 == 0)
        return 4;
    if (rowLength % 2 == 0)
        return 2;
    return 1;
}

void setPixelStoreiAlignment(GLenum parameter, int rowLength)
{
    glPixelStorei(parameter, pixelStoreAlignment(rowLength));
}
