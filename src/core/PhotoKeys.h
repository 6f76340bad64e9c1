#pragma once

// The photo viewer's keys: Left and Up go to the previous photo, Right and Down to the next,
// without wrapping around; every other key changes nothing. Any thread.
namespace PhotoKeys {

// The index after the release of key at index in a folder of count photos.
int target(int key, int index, int count);

} // namespace PhotoKeys
