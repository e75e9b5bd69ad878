/*
 * Holds the fixed table of packs and derives each track's file stem and key from it. The generator
 * walks the table by index and mixes those indexes into the track seeds, so moving a pack changes
 * how its tracks sound. Titles run from A to F within a pack, which makes alphabetical order match
 * track order.
 */
#include "pack_catalog.h"

namespace demo_packs {

const std::vector<PackInfo>& PackCatalog::Packs() {
  // Built once on first use; later calls, including those from worker threads, only read it, so
  // references into it stay valid while workers run.
  static const std::vector<PackInfo> packs = {
      {"Snd/preset4",
       Genre::HipHop,
       90,
       0,
       {"Asphalt Poetry", "Brooklyn Dusk", "Corner Store", "Dusty Crates", "Easy Sunday", "Fly By Night"}},
      {"Snd/preset5",
       Genre::DeepHouse,
       122,
       9,
       {"After Hours", "Blue Lagoon", "Coastline", "Deeper Still", "Endless Summer", "Firefly"}},
      {"Snd/preset6",
       Genre::Techno,
       128,
       4,
       {"Acid Rain", "Black Box", "Concrete", "Dark Matter", "Engine Room", "Factory Floor"}},
      {"Snd/preset7",
       Genre::Trance,
       138,
       2,
       {"Aurora", "Beyond The Sky", "Celestial", "Daybreak", "Euphoria", "Free Fall"}},
      {"Snd/preset8",
       Genre::DrumAndBass,
       174,
       7,
       {"Adrenaline", "Bass Pressure", "Circuit Breaker", "Deep Impact", "Event Horizon", "Full Throttle"}},
      {"Snd/preset9",
       Genre::Dub,
       85,
       5,
       {"Ancient Echoes", "Babylon Sound", "Coastal Roots", "Dubwise", "Echo Chamber", "Far East Sound"}},
      {"Snd/preset10",
       Genre::Disco,
       118,
       10,
       {"All Night Long", "Boogie Wonder", "City Lights", "Dance Floor Magic", "Electric Love", "Funk Machine"}},
      {"Snd/preset11",
       Genre::Electro,
       125,
       3,
       {"Android Dreams", "Bleep Street", "Cyber Funk", "Data Stream", "Electrode", "Future Shock"}},
      {"Snd/preset12",
       Genre::Breakbeat,
       135,
       11,
       {"Altitude", "Big Beat Theory", "Chopped Up", "Drop The Break", "Edge Runner", "Funky Breaks"}},
      {"Snd/preset13",
       Genre::Synthwave,
       100,
       1,
       {"Arcade Nights", "Burning Neon", "Chrome Sunset", "Dreamcar", "Endless Highway", "Faded Polaroid"}},
      {"Snd/preset14",
       Genre::Garage,
       132,
       6,
       {"Around The Way", "Bounce Back", "Croydon Nights", "Double Step", "Eastside Shuffle", "Flowing"}},
      {"Snd/preset15",
       Genre::Jungle,
       165,
       8,
       {"Atlantis", "Bad Boy Sound", "Cascade", "Dub Plate", "Echo Valley", "Future Roots"}},
  };
  return packs;
}

std::string PackCatalog::TrackStem(const PackInfo& pack, int track) {
  // The track number is not checked here and must be 0 to 5. Track 0 of the first pack gives
  // "Asphalt Poetry 90".
  return pack.titles[track] + " " + std::to_string(pack.bpm);
}

int PackCatalog::TrackKey(const PackInfo& pack, int track) {
  // Semitones above the home key. With home key 9, track 1 gives (9 + 7) % 12 = 4 and track 2
  // gives (9 + 5) % 12 = 2, so the result stays a pitch class.
  static constexpr int kOffsets[6] = {0, 7, 5, 0, 7, 5};
  return (pack.homeKey + kOffsets[track % 6]) % 12;
}

}  // namespace demo_packs
