# Sourced by the benchmarks of real photos: sets `photos` to the 20 JPEG wallpapers of 8 to
# 18 megapixels in Debian's packages lomiri-wallpapers-16.04, lomiri-wallpapers-20.04,
# ukui-wallpapers, plasma-workspace-wallpapers and mate-backgrounds (installed for the
# benchmarks only), in an order that mixes their sizes, and stops when one is missing.
backgrounds=/usr/share/backgrounds
wallpapers=/usr/share/wallpapers
photos=(
  "$backgrounds/seeding_by_Clements_Engelhardt.jpg"           # 5312x2988
  "$backgrounds/umang_by_Abhishek_Mudgal.jpg"                 # 3840x2160
  "$backgrounds/Dragonfly_by_Bolly.jpg"                       # 4224x3168
  "$backgrounds/string.jpg"                                   # 3640x2400
  "$backgrounds/Infinite-Sea_by_Aury88.jpg"                   # 4096x4096
  "$backgrounds/firstgeneration.jpg"                          # 3640x2400
  "$wallpapers/Flow/contents/images/5120x2880.jpg"
  "$backgrounds/the-mouse.jpg"                                # 3840x2400
  "$backgrounds/sunset_by_Aitzol_Berasategi.jpg"              # 4272x2848
  "$backgrounds/rhythm.jpg"                                   # 3840x2400
  "$backgrounds/mate/abstract/Elephants_5640x3172.jpg"
  "$backgrounds/2004default.jpg"                              # 3840x2400
  "$wallpapers/Volna/contents/images/5120x2880.jpg"
  "$backgrounds/Fossa_by_Jasper_Roks.jpg"                     # 4096x2304
  "$wallpapers/Shell/contents/images/5120x2880.jpg"
  "$backgrounds/Wine_by_Jakkub_Mede.jpg"                      # 2560x3837
  "$wallpapers/Honeywave/contents/images/5120x2880.jpg"
  "$backgrounds/Bridge_by_Sander_Klootwijk.jpg"               # 4352x2448
  "$wallpapers/SafeLanding/contents/images/5120x2880.jpg"
  "$wallpapers/Flow/contents/images_dark/5120x2880.jpg"
)
for photo in "${photos[@]}"; do
  [ -f "$photo" ] || {
    echo "$photo is missing: apt-get install lomiri-wallpapers-16.04 lomiri-wallpapers-20.04 ukui-wallpapers" \
      "plasma-workspace-wallpapers mate-backgrounds"
    exit 1
  }
done
