#pragma once

namespace app {

// What a kill or a power cut left in the app's files is put right at every start, on a worker,
// so the screens find it done: a sticker package whose install was cut between its steps is
// put back whole, and the staging folders, partial package downloads and temporary files of
// pictures written atomically (the shop's stickers, the splash) that no live writer holds are
// removed; so are the hidden temporaries of comics being saved into the photo album (only
// those: the album lies among the user's own pictures). The sticker store is not opened for
// it; a screen that asks for the store meanwhile waits until its folder is back.
void recoverFilesAtStartUp();

}  // namespace app
