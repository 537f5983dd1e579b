/** The width and height of every stored picture. */
export const avatarSize = 128

/**
 * The picture in a file as a 128 × 128 JPEG "data:" URL of its centred square, or null when the
 * file cannot be decoded or drawn.
 */
export async function makeAvatarDataUrl(file: Blob): Promise<string | null> {
  const address = URL.createObjectURL(file)
  try {
    const picture = new Image()
    picture.src = address
    await picture.decode()
    const canvas = document.createElement('canvas')
    canvas.width = avatarSize
    canvas.height = avatarSize
    const context = canvas.getContext('2d')
    if (!context) return null
    const { naturalWidth: width, naturalHeight: height } = picture
    const side = Math.min(width, height)
    if (side === 0) return null
    context.drawImage(picture, (width - side) / 2, (height - side) / 2, side, side, 0, 0, avatarSize, avatarSize)
    const url = canvas.toDataURL('image/jpeg', 0.85)
    return url.startsWith('data:image/jpeg') ? url : null
  } catch {
    return null
  } finally {
    URL.revokeObjectURL(address)
  }
}
