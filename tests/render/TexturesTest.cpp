/*
 * Builds wall and sprite textures from a small in-memory graphics source and checks them two ways:
 * by asking the texture table what it holds, and by drawing a texture on a quad and reading back
 * one pixel. The source answers either as a paged data set, where walls and sprites are numbered
 * pages, or as an EGA set, where chunk numbers index the table. Each test installs its own source,
 * builds, draws, and puts the fixture's source back before its local one goes out of scope.
 */
#include "platform/modDirectX.h"
#include "render/modTextures.h"
#include "tests/render/ScreenFixture.h"

namespace velmora {
namespace {

// Two wall pages (the second empty) and two sprite pages of 2 x 2, or on an
// EGA set pictures used as walls, sprites and a weapon.
class PageSource final : public GraphicsSource {
public:
    explicit PageSource(bool ega) : ega_(ega) {}
    bool EgaDataSet() const override { return ega_; }
    int FirstPictureChunk() const override { return test::FixtureSource::First; }
    // Chunk 12 is 40 wide so that widening shows, and chunk 13 is filled with index 5, the index
    // that EGA sprites drop. Any other chunk fails, which the tests use for unreadable pictures.
    bool LoadPicture(int chunk, IndexedImage& image) override {
        if (chunk == 12) {
            image = {std::vector<std::uint8_t>(40 * 2, 9), 40, 2};
            return true;
        }
        if (chunk == 13) {
            image = {{5, 5, 5, 5}, 2, 2};
            return true;
        }
        return false;
    }
    bool LoadTileAtlas(int, IndexedImage&) override { return false; }
    const FontRecord* Font(int) override { return nullptr; }
    bool LoadPaletteBytes(int, std::vector<std::uint8_t>&) override { return false; }
    int WallPageCount() const override { return 2; }
    // Sprite pages follow the wall pages in one numbering: walls are 0 and 1, sprites 2 and 3,
    // hence the four textures expected below.
    int FirstSpritePage() const override { return 2; }
    int SpritePageCount() const override { return 2; }
    bool LoadWall(int page, IndexedImage& image) override {
        if (page != 0)
            return false;
        image = {{255, 255, 255, 255}, 2, 2};
        return true;
    }
    bool LoadSprite(int page, IndexedImage& image) override {
        image = {{255, 255, 255, 255}, 2, 2};
        return page == 2 || page == 3;
    }
    bool LoadMaskedPicture(int chunk, IndexedImage& image) override {
        if (chunk != 14)
            return false;
        // One row with index 5 at both ends and 7 between, so the first opaque run has to begin at
        // column 1.
        image = {{5, 7, 7, 5}, 4, 1};
        return true;
    }
    int PictureChunkEnd() const override { return 30; }

private:
    bool ega_;
};

class TexturesTest : public test::ScreenTestBase {
protected:
    // The colour a full-view quad of texture t leaves in the view's middle.
    std::uint32_t Drawn(int t) {
        SetViewport(FullViewPort());
        // The background is a colour no texture here uses, so reading it back means the quad's
        // texel was transparent.
        Clear(nullptr, 0x00000040);
        SetViewMatrix(MatrixLookAtLH({0.5f, 0.5f, -2.0f}, {0.5f, 0.5f, -1.0f}, {0, 1, 0}));
        BeginScene();
        SetWallQuad(0, 1, 1, 1);
        DrawWorldQuad(t);
        EndScene();
        return At(320, 200);
    }
};

TEST_F(TexturesTest, VgaWallsKeepTheTransparentColourSpritesLoseIt) {
    PageSource pages(false);
    SetScreenSource(&pages, Roles());
    ASSERT_TRUE(BuildWallAndSpriteTextures());
    EXPECT_EQ(WallSpriteTextureCount(), 4);
    EXPECT_NE(WallSpriteTexture(0), nullptr);
    EXPECT_EQ(WallSpriteTexture(1), nullptr); // an empty page
    EXPECT_NE(WallSpriteTexture(2), nullptr);
    EXPECT_EQ(SpriteColourKey(), 0xFF980088u);
    // Wall page 0 and sprite page 2 hold the same pixels, all 255. The wall shows that colour,
    // while the sprite lets the clear colour through.
    EXPECT_EQ(Drawn(0), 0x00980088u);
    EXPECT_EQ(Drawn(2), 0x00000040u);
    SetScreenSource(&source_, Roles());
}

TEST_F(TexturesTest, EgaSpritesAreWidenedAndWeaponsGoToThePictureCache) {
    SetPaletteDataSet(true, "C3D");
    InitGamePalette();
    PageSource pages(true);
    SetScreenSource(&pages, Roles());
    EgaTextureChunks chunks;
    chunks.wallChunks = {13, 13};
    chunks.spriteChunks = {12};
    chunks.weaponChunks = {14};
    ASSERT_TRUE(BuildWallAndSpriteTextures(chunks));
    // The table reaches up to PictureChunkEnd, 30, because EGA textures are stored under their
    // chunk numbers.
    EXPECT_EQ(WallSpriteTextureCount(), 30);
    ASSERT_NE(WallSpriteTexture(12), nullptr);
    EXPECT_EQ(WallSpriteTexture(12)->Width(), 64);
    EXPECT_EQ(WallSpriteTexture(12)->Height(), 2);
    // Index 5 is transparent in EGA sprites only.
    EXPECT_EQ(Drawn(13), PaletteColour(5));
    const PictureEntry* weapon = Picture(14);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->Pixels.size(), static_cast<std::size_t>(weapon->RowStride * weapon->Height));
    ASSERT_FALSE(weapon->OpaqueRuns.empty());
    EXPECT_EQ(weapon->OpaqueRuns[0].start, ScaleX(1));
    // A chunk that cannot be read ends the building.
    chunks.spriteChunks = {15};
    // Shrinking the table to nothing first keeps the textures of the earlier build out of the
    // failing one.
    ResizeWallSpriteTextures(0);
    EXPECT_FALSE(BuildWallAndSpriteTextures(chunks));
    SetScreenSource(&source_, Roles());
}

TEST_F(TexturesTest, EgaDoorsAndTurnedViewsAreBuiltAndUnreadableOnesSkipped) {
    SetPaletteDataSet(true, "C3D");
    InitGamePalette();
    PageSource pages(true);
    SetScreenSource(&pages, Roles());
    EgaTextureChunks chunks;
    // Chunks 15 and 16 cannot be loaded. In the extra lists that leaves an empty entry, whereas in
    // spriteChunks it makes the whole build fail.
    chunks.extraWallChunks = {13, 15};
    chunks.extraSpriteChunks = {12, 16};
    ResizeWallSpriteTextures(0);
    ASSERT_TRUE(BuildWallAndSpriteTextures(chunks));
    ASSERT_NE(WallSpriteTexture(13), nullptr);
    EXPECT_EQ(Drawn(13), PaletteColour(5)); // a wall: nothing transparent
    ASSERT_NE(WallSpriteTexture(12), nullptr);
    EXPECT_EQ(WallSpriteTexture(12)->Width(), 64); // widened like the other sprites
    EXPECT_EQ(WallSpriteTexture(15), nullptr);
    EXPECT_EQ(WallSpriteTexture(16), nullptr);
    SetScreenSource(&source_, Roles());
}

} // namespace
} // namespace velmora
